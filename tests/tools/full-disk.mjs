// A full disk for the end-to-end tests (tests/tools/full_disk.c, built beside the program on first use):
//
//   env.LD_PRELOAD = fullDiskLibrary();   // in the environment of the program under test
//   makeFull(folder) / makeRoomIn(folder) // writes into files of `folder` fail with ENOSPC, or work again
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const buildDir = process.env.QUORLIN_BUILD_DIR ?? path.join(repo, 'build');
const MARKER = '.full-disk';

export function fullDiskLibrary() {
  const library = path.join(buildDir, 'test_full_disk.so');
  const source = path.join(repo, 'tests', 'tools', 'full_disk.c');
  if (!fs.existsSync(library) || fs.statSync(library).mtimeMs < fs.statSync(source).mtimeMs)
    execFileSync('cc', ['-O1', '-Wall', '-Wextra', '-Werror', '-shared', '-fPIC', source, '-o', library, '-ldl']);
  return library;
}

export function makeFull(folder) {
  fs.mkdirSync(folder, { recursive: true });
  fs.writeFileSync(path.join(folder, MARKER), '');
}

export function makeRoomIn(folder) {
  fs.rmSync(path.join(folder, MARKER), { force: true });
}
