#!/usr/bin/env node
// Writes the exported page ("pb" mode, as a standalone program carries it) of a small design with a
// heading, a table, a chart and a button, built by the editor's own buildExportHTML in jsdom: the page
// bench/standalone-startup measures.
//
// usage: node bench/exported-design.mjs <output .html>
import fs from 'node:fs';

import { loadExporter } from '../tests/export/export-page.mjs';

const out = process.argv[2];
if (!out) {
  console.error('usage: node bench/exported-design.mjs <output .html>');
  process.exit(2);
}
const page = await loadExporter();
page.add('heading', { text: 'Sales' });
page.add('table', {});
page.add('chart', {});
page.add('button', { text: 'Go' });
fs.writeFileSync(out, await page.build('pb', null, false));
page.close();
