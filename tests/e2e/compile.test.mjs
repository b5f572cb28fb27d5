// The source export from the real window.
// - With a fake compiler under QUORLIN_COMPILER_HOME (in a folder whose name holds "|", for a project whose
//   name holds "|" and "%"): the host finds it, the source button opens the dialog in source mode
//   (screenshots in English and German, tests/artifacts/export-pb-en-webkit.png, export-pb-de-webkit.png),
//   and Save with "compile and run" writes the module (one byte-order mark) and a fresh base program, says
//   the source was exported, runs the compiler in the project's folder and starts the program it wrote;
//   a constant typed with blanks and quotes reaches the compiler as one argument, unchanged.
// - With no compiler anywhere: Ctrl+F5, pressed on the real keyboard, saves the module and says that no
//   compiler was found and how to point to one (tests/artifacts/export-pb-nocompiler-webkit.png).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { x11Input } from '../tools/x11-input.mjs';
import { startXvfb } from '../tools/xvfb.mjs';
import { artifacts, clickOn, missingTools, painted, startEditor, until } from './editor.mjs';

const skip = missingTools();
let display;
before(async () => { if (!skip) display = await startXvfb(); });
after(async () => { await display?.stop(); });

// Records its folder and arguments beside its home, writes the program named after /EXE: a script that
// leaves a mark (with the folder it runs in) when started.
const FAKE_COMPILER = `#!/bin/sh
here=$(dirname "$0")
{ pwd; for a in "$@"; do printf '[%s]\\n' "$a"; done; } > "$here/../calls.txt"
out=""; prev=""
for a in "$@"; do [ "$prev" = "/EXE" ] && out="$a"; prev="$a"; done
printf '#!/bin/sh\\npwd > "%s.ran"\\n' "$out" > "$out"
chmod 755 "$out"
echo "compiled"
`;

// A new project `name` holding one button "go" that exports its events, set to compile after export, in English.
async function newProjectWithButton(ed, name) {
  await ed.session.executeScript(`_dismissWelcomeModal();
    for (const id of ['welcome-modal', 'splash-overlay']) document.getElementById(id).hidden = true;
    return true;`);
  assert.equal(await ed.session.executeScript('return _doNewWithName(arguments[0]);', [name]), true);
  await ed.session.executeScript(`
    saveHistoryState();
    Object.assign(createElement('button', null), { id: 'go', text: 'Go', exportEvents: true });
    selectedIds = [];
    renderCanvas();
    localStorage.setItem('quorlin_post_export_action', 'compile');
    return I18n.setLang('en').then(() => true);`);
}

test('a source export with compiling starts the program the compiler wrote', { skip: skip || false, timeout: 600000 }, async () => {
  let home;
  const ed = await startEditor({
    display,
    before({ tmp, env }) {
      home = path.join(tmp.root, 'pb | home') + '/';
      fs.mkdirSync(path.join(home, 'Compilers'), { recursive: true });
      fs.writeFileSync(path.join(home, 'Compilers', 'pbcompiler'), FAKE_COMPILER, { mode: 0o755 });
      env.QUORLIN_COMPILER_HOME = home;
    },
  });
  try {
    await ed.waitFor('window._canvasReady === true && window._welcomeShown && typeof _doNewWithName === "function" && window._pbInstalled',
      { timeoutMs: 20000 });
    assert.equal(await ed.session.executeScript('return window._pbHome;'), home, 'the host found the compiler');
    await newProjectWithButton(ed, 'Compile | me 100%');

    await clickOn(ed, display, '#btn-export-pb');
    await ed.waitFor('!document.getElementById("export-modal").hidden && document.getElementById("export-code").value.length > 0 && document.getElementById("basepb-check").checked',
      { timeoutMs: 20000 });
    assert.equal(await ed.session.executeScript('return document.getElementById("compiler-path").value;'), home + 'Compilers/pbcompiler');
    fs.mkdirSync(artifacts, { recursive: true });
    await painted(ed);
    await ed.session.screenshot(path.join(artifacts, 'export-pb-en-webkit.png'));
    await ed.session.executeScript('return I18n.setLang("de").then(() => true);');
    await painted(ed);
    await ed.session.screenshot(path.join(artifacts, 'export-pb-de-webkit.png'));

    // A constant with blanks and quotes, ticked and typed in the dialog: one argument for the compiler, unchanged.
    const constant = 'Greeting="Hello World" /DEBUGGER';
    await clickOn(ed, display, '#flag-constant');
    await ed.waitFor('document.getElementById("flag-constant").checked', { timeoutMs: 5000 });
    await clickOn(ed, display, '#flag-constant-val');
    x11Input(display, ['key', 'ctrl+a']);
    x11Input(display, ['type', constant]);
    await ed.waitFor(`document.getElementById('flag-constant-val').value === ${JSON.stringify(constant)}`, { timeoutMs: 10000 });
    await ed.waitFor('!document.getElementById("export-modal").hidden && document.getElementById("export-code").value.length > 0', { timeoutMs: 20000 });
    await clickOn(ed, display, '#btn-download');

    const name = 'Compile | me 100%';
    const folder = path.join(ed.tmp.documents, 'Quorlin', name);
    const mark = path.join(folder, `${name}.ran`);
    await until('the compiled program to run', () => fs.existsSync(mark), { timeoutMs: 30000 });
    assert.equal(fs.readFileSync(mark, 'utf8').trim(), folder, 'the program runs in its own folder');
    assert.equal(fs.readFileSync(path.join(home, 'calls.txt'), 'utf8'),
      `${folder}\n[${folder}/${name}.pb]\n[/CONSTANT]\n[${constant}]\n[/THREAD]\n[/OPTIMIZER]\n[/XP]\n[/DPIAWARE]\n[/EXE]\n[${folder}/${name}]\n`);
    for (const file of [`${name}.pbi`, `${name}.pb`]) {
      assert.deepEqual([...fs.readFileSync(path.join(folder, file)).subarray(0, 4)], [0xef, 0xbb, 0xbf, 0x3b],
        `${file} starts with one byte-order mark, then its first comment`);
    }
    assert.match(fs.readFileSync(path.join(folder, `${name}.pb`), 'utf8'), /IncludeFile "Compile \| me 100%\.pbi"/);
    assert.match(fs.readFileSync(path.join(folder, `${name}.pbi`), 'utf8'), /^\uFEFF[\s\S]*Procedure UI_Init\(/, 'the generated module');
    assert.match(fs.readFileSync(path.join(folder, `${name}.pb`), 'utf8'), /Case "go" ;button -- Go/);
    assert.ok(fs.existsSync(path.join(folder, `${name}.pbp`)));
    assert.ok(fs.existsSync(path.join(folder, 'Libraries', 'tailwind.min.js')), 'the libraries are copied before the run');
    const notice = await ed.waitFor('[...document.querySelectorAll(".ql-toast")].map((n) => n.textContent.trim()).find((t) => t.includes("Kompiliert und gestartet")) || ""',
      { timeoutMs: 10000 });
    assert.match(notice, /Compile \| me 100%/);
    const toasts = await ed.session.executeScript('return [...document.querySelectorAll(".ql-toast")].map((n) => n.textContent.trim());');
    assert.ok(toasts.some((text) => text.includes(`Quellcode exportiert: ${name}.pbi`)), JSON.stringify(toasts));
    assert.ok(!toasts.some((text) => text.includes('Seite exportiert')), JSON.stringify(toasts));
  } finally {
    await ed.stop();
  }
});

test('with no compiler, Ctrl+F5 saves the source and says that no compiler was found and how to point to one', { skip: skip || false, timeout: 600000 }, async () => {
  const ed = await startEditor({ display });
  try {
    await ed.waitFor('window._canvasReady === true && window._welcomeShown && typeof _doNewWithName === "function" && typeof _pbInstalled !== "undefined"',
      { timeoutMs: 20000 });
    await until('the host to answer detect_pb', () => /compiler home: "", installed 0/.test(ed.log()), { timeoutMs: 10000 });
    await newProjectWithButton(ed, 'Nothing to compile');
    assert.equal(await ed.session.executeScript('return document.getElementById("btn-export-pb").disabled;'), true, 'no compiler: the button is off');
    // Ctrl+F5 on the real keyboard, with the focus in the window (a click on the design first)
    await clickOn(ed, display, '#canvas-content', { dx: 10, dy: 10 });
    x11Input(display, ['key', 'ctrl+F5']);
    const text = await ed.waitFor('document.getElementById("_pb_nocompiler_modal")?.textContent || ""', { timeoutMs: 30000 });
    assert.match(text, /Nothing to compile\.pbi was saved, but no compiler was found on this computer/);
    assert.match(text, /QUORLIN_COMPILER_HOME/);
    assert.match(text, /Choose the compiler…/);
    const folder = path.join(ed.tmp.documents, 'Quorlin', 'Nothing to compile');
    const module = fs.readFileSync(path.join(folder, 'Nothing to compile.pbi'));
    assert.deepEqual([...module.subarray(0, 4)], [0xef, 0xbb, 0xbf, 0x3b], 'one byte-order mark');
    assert.ok(!/run_compiler|run_pbp/.test(ed.log()), 'nothing was run');
    fs.mkdirSync(artifacts, { recursive: true });
    await painted(ed);
    await ed.session.screenshot(path.join(artifacts, 'export-pb-nocompiler-webkit.png'));
    // Escape closes it.
    x11Input(display, ['key', 'Escape']);
    await ed.waitFor('!document.getElementById("_pb_nocompiler_modal")');
  } finally {
    await ed.stop();
  }
});
