// Runs the test files of two kinds side by side, each file in a `node --test` of its own, in the order given
// (`node --test` would sort them by name, so a long file that sorts late would run alone at the end).
// While both kinds have files waiting, each kind fills at most its own number of places; once one kind has none
// left, the other takes the free places, so the run does not end with half the machine idle. A program under
// test or a browser keeps about two processors busy, a plain page test (jsdom) one: it takes half a place. Each file's TAP
// report is printed whole when it ends, headed by its name and time; the exit status is 1 if any failed.
//   node tools/run-tests.mjs <places> <pages at once> <programs at once> <pages...> -- <programs...>
// QUORLIN_PROGRAM_CPUS (e.g. 0,1) keeps the programs' files on those processors.
import { spawn } from 'node:child_process';

const [places, pagesAtOnce, programsAtOnce] = process.argv.slice(2, 5).map(Number);
const rest = process.argv.slice(5);
const split = rest.indexOf('--');
if (!(places >= 1 && pagesAtOnce >= 1 && programsAtOnce >= 1) || split < 0) {
  console.error('usage: node tools/run-tests.mjs <places> <pages at once> <programs at once> <pages...> -- <programs...>');
  process.exit(2);
}
const cpus = process.env.QUORLIN_PROGRAM_CPUS;
const kinds = [
  { name: 'pages', files: rest.slice(0, split), atOnce: pagesAtOnce, running: 0, wrap: [] },
  { name: 'programs', files: rest.slice(split + 1), atOnce: programsAtOnce, running: 0, wrap: cpus ? ['taskset', '-c', cpus] : [] },
];
const started = Date.now();
let failed = 0;
let ran = 0;

const weight = (kind, file) => (kind.name === 'pages' && !file.endsWith('.chromium.test.mjs') ? 0.5 : 1);

function runFile(kind, file) {
  const at = Date.now();
  const command = [...kind.wrap, process.execPath, '--test', '--test-reporter=tap', file];
  const child = spawn(command[0], command.slice(1), { stdio: ['ignore', 'pipe', 'pipe'] });
  const out = [];
  child.stdout.on('data', (b) => out.push(b));
  child.stderr.on('data', (b) => out.push(b));
  return new Promise((resolve) => {
    child.on('close', (code, signal) => {
      const seconds = Math.round((Date.now() - at) / 1000);
      const ok = code === 0;
      if (!ok) failed++;
      ran++;
      const report = Buffer.concat(out).toString();
      process.stdout.write(`# file: ${file} (${kind.name}, ${seconds} s, ended at ${Math.round((Date.now() - started) / 1000)} s)` +
        `${ok ? '' : ` failed: ${signal || 'exit ' + code}`}\n${report}`);
      if (!ok && !/^\s*not ok /m.test(report)) process.stdout.write(`not ok - ${file} ended with ${signal || 'exit ' + code}\n`);
      resolve();
    });
  });
}

// A kind may go past its own number only while the other has nothing waiting.
function next() {
  const taken = kinds.reduce((n, k) => n + k.running, 0);
  for (const kind of kinds) {
    if (!kind.files.length) continue;
    const w = weight(kind, kind.files[0]);
    if (taken + w > places) continue;
    const other = kinds.find((k) => k !== kind);
    if (kind.running + w <= kind.atOnce || !other.files.length) return kind;
  }
  return null;
}

await new Promise((done) => {
  const fill = () => {
    for (let kind = next(); kind; kind = next()) {
      const file = kind.files.shift();
      const w = weight(kind, file);
      kind.running += w;
      runFile(kind, file).then(() => {
        kind.running -= w;
        fill();
      });
    }
    if (kinds.every((k) => !k.files.length && !k.running)) done();
  };
  fill();
});
process.stdout.write(`# files ${ran}, failed ${failed}, ${Math.round((Date.now() - started) / 1000)} s\n`);
process.exitCode = failed ? 1 : 0;
