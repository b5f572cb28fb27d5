// Runs test files N at a time in the order given, with the TAP report `node --test` prints.
// `node --test` sorts its files by name, so a long file that sorts late starts late and runs alone at the
// end; given in order of length, the files of a lane end together.
//   node tools/run-tests.mjs <concurrency> <file>...
import { run } from 'node:test';
import { tap } from 'node:test/reporters';

const [concurrency, ...files] = process.argv.slice(2);
if (!(Number(concurrency) >= 1) || files.length === 0) {
  console.error('usage: node tools/run-tests.mjs <concurrency> <file>...');
  process.exit(2);
}
const stream = run({ files, concurrency: Number(concurrency) });
stream.on('test:fail', (data) => {
  if (!data.todo) process.exitCode = 1;
});
stream.compose(tap).pipe(process.stdout);
