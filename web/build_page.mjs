// Bundles the page into one static folder: index.html, one classic script holding the editor
// and the inlined WebAssembly module, and the style sheet.
//   node build_page.mjs <page sources> <service.js> <node_modules> <output folder>
import { copyFileSync, mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';

const [pageDir, serviceJs, nodeModules, outDir] = process.argv.slice(2);
const require = createRequire(join(nodeModules, 'noop.js'));
const esbuild = require('esbuild');

mkdirSync(outDir, { recursive: true });
await esbuild.build({
  entryPoints: [join(pageDir, 'main.js')],
  bundle: true,
  format: 'iife',
  minify: true,
  target: 'es2020',
  legalComments: 'none',
  nodePaths: [nodeModules],
  outfile: join(outDir, 'quorvane.js'),
  plugins: [{
    name: 'quorvane-service',
    setup(build) {
      build.onResolve({ filter: /^quorvane-service$/ }, () => ({ path: serviceJs }));
    },
  }],
  logLevel: 'warning',
});
for (const file of ['index.html', 'style.css'])
  copyFileSync(join(pageDir, file), join(outDir, file));
