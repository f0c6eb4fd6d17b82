// Starts `quorvane --lsp` for OllyScript documents.
'use strict';

const vscode = require('vscode');
const { LanguageClient, TransportKind } = require('vscode-languageclient/node');

let client;

function makeClient() {
    const configuration = vscode.workspace.getConfiguration('quorvane');
    const command = configuration.get('path') || 'quorvane';
    const catalogue = configuration.get('catalogue') || '';
    const serverOptions = { command, args: ['--lsp'], transport: TransportKind.stdio };
    const clientOptions = {
        documentSelector: [{ language: 'ollyscript' }],
        // VS Code breaks lines at a lone CR, as the protocol does.
        initializationOptions: { catalogue, engineLines: false },
        // Changes of quorvane.catalogue reach the server as workspace/didChangeConfiguration.
        synchronize: { configurationSection: 'quorvane' },
    };
    return new LanguageClient('quorvane', 'OllyScript (Quorvane)', serverOptions, clientOptions);
}

async function activate(context) {
    client = makeClient();
    // Another program takes effect only in a new server.
    context.subscriptions.push(vscode.workspace.onDidChangeConfiguration(async (event) => {
        if (!event.affectsConfiguration('quorvane.path'))
            return;
        await client.stop();
        client = makeClient();
        await client.start();
    }));
    await client.start();
}

function deactivate() {
    return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
