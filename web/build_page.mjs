// Bundles the page into one static file, index.html: the style sheet, the WebAssembly module as
// base64 in an inert script element, and one classic script holding the editor. The page fetches
// nothing: opened from disk it may not, and a page whose address carries a long script waits on
// the browser for each file it asks for.
//   node build_page.mjs <page sources> <service.js> <service.wasm> <node_modules> <output folder>
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';

const [pageDir, serviceJs, serviceWasm, nodeModules, outDir] = process.argv.slice(2);
const require = createRequire(join(nodeModules, 'noop.js'));
const esbuild = require('esbuild');

const bundle = await esbuild.build({
  entryPoints: [join(pageDir, 'main.js')],
  bundle: true,
  format: 'iife',
  minify: true,
  target: 'es2020',
  legalComments: 'none',
  nodePaths: [nodeModules],
  write: false,
  plugins: [{
    name: 'quorvane-service',
    setup(build) {
      build.onResolve({ filter: /^quorvane-service$/ }, () => ({ path: serviceJs }));
    },
  }],
  logLevel: 'warning',
});
const script = bundle.outputFiles[0].text.trimEnd();
// Inside a script element these would end it early or change how the rest is read.
if (/<\/script|<!--/i.test(script))
  throw new Error('the bundle holds text that an inline script element cannot');

// Each piece replaces exactly one place of the page's source.
let html = readFileSync(join(pageDir, 'index.html'), 'utf8');
const replace = (from, to) => {
  const parts = html.split(from);
  if (parts.length !== 2)
    throw new Error(`index.html should hold ${from} once`);
  html = parts[0] + to + parts[1];
};
const hash = createHash('sha256').update(script).digest('base64');
replace("script-src 'self'", `script-src 'sha256-${hash}'`);
replace('<link rel="stylesheet" href="style.css">',
  `<style>\n${readFileSync(join(pageDir, 'style.css'), 'utf8').trimEnd()}\n</style>`);
const module = readFileSync(serviceWasm).toString('base64');
replace('<script src="quorvane.js"></script>',
  `<script type="application/octet-stream" id="quorvane-module">${module}</script>\n<script>${script}</script>`);

mkdirSync(outDir, { recursive: true });
writeFileSync(join(outDir, 'index.html'), html);
// The files of the page as it was once built, in three.
for (const stale of ['quorvane.js', 'style.css'])
  rmSync(join(outDir, stale), { force: true });
