// A design's exported page alone in a bare WebKitGTK window (bench/bare_webview.c, built beside the programs
// when its source is newer), of a given size and painting as the editor does on this display: the machine's
// own floor for what the editor draws of the same design.
//   const view = await openBareView(display, html, [width, height])   // once the page has posted page_ready
//   view.stop()
// The page must post ['page_ready'] through window.webkit.messageHandlers.pb_event itself.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { buildDir, repo, softwareGl } from './editor.mjs';

export function bareWebView() {
  const out = path.join(buildDir, 'bench_bare_webview');
  const src = path.join(repo, 'bench', 'bare_webview.c');
  if (!fs.existsSync(out) || fs.statSync(out).mtimeMs < fs.statSync(src).mtimeMs) {
    const flags = execFileSync('pkg-config', ['--cflags', '--libs', 'webkit2gtk-4.1'], { encoding: 'utf8' }).trim().split(/\s+/);
    const fresh = `${out}.${process.pid}`;
    execFileSync('cc', ['-O2', '-Wall', '-Wextra', '-Werror', src, '-o', fresh, ...flags]);
    fs.renameSync(fresh, out);
  }
  return out;
}

export async function openBareView(display, page, [width, height]) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ql-bare-'));
  const file = path.join(dir, 'page.html');
  fs.writeFileSync(file, page);
  const args = ['file://' + file, `${width}x${height}`, ...(softwareGl() ? ['flat'] : [])];
  const bare = spawn(bareWebView(), args, { env: { ...process.env, DISPLAY: display.display }, stdio: ['ignore', 'pipe', 'ignore'] });
  const stop = () => {
    bare.kill();
    fs.rmSync(dir, { recursive: true, force: true });
  };
  try {
    await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('the bare window did not report page_ready')), 60000);
      bare.stdout.on('data', (chunk) => { if (String(chunk).includes('page_ready')) { clearTimeout(timer); resolve(); } });
      bare.on('exit', () => { clearTimeout(timer); reject(new Error('the bare window ended')); });
    });
  } catch (e) {
    stop();
    throw e;
  }
  return { stop };
}
