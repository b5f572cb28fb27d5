// Project zips imported through the real window, shared by the import tests and bench/zip-import:
// zips made with Python's zipfile (what no honest exporter writes too), the import started from the
// page with its open dialog (and overwrite question) answered with the X keyboard, and a recorder in
// the page of when the host answered a bridge message and when the import's notices arrived.
//
//   makeZip(file, [['N.qui', '{}'], ['N/a.txt', 'a']])        // names and texts
//   manyEntriesZip(file, 'N', 100000)                           // N.qui and that many empty files
//   zerosZip(file, 'N', bytes)                                  // N.qui and one file of zeros, deflated
//   const rec = await startRecorder(ed.session)                 // get_zoom every 100 ms, answers timed
//   const pressed = await importThroughDialogs(desk, ed.session, file, { replace: true, shot: 'q.png' })
//   const events = await rec.stop()                             // { answers: [ms...], notices: [[ms, what]...] }
import { execFileSync } from 'node:child_process';

const python = (script, args, input = '') =>
  execFileSync('python3', ['-c', script, ...args], { input, stdio: ['pipe', 'ignore', 'inherit'] });

// The entries go through standard input: a document can be larger than an argument may be.
export function makeZip(file, entries) {
  python(`import sys, json, zipfile
z = zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED)
for name, text in json.load(sys.stdin): z.writestr(name, text)
z.close()`, [file], JSON.stringify(entries));
}

export function manyEntriesZip(file, name, count, bytesEach = 0) {
  python(`import sys, zipfile
name, count, size = sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
z = zipfile.ZipFile(sys.argv[1], "w")
z.writestr(name + ".qui", '{"version":2,"elements":[]}')
data = bytes(size)
for i in range(count): z.writestr("%s/files/%d.bin" % (name, i), data)
z.close()`, [file, name, String(count), String(bytesEach)]);
}

export function zerosZip(file, name, bytes) {
  python(`import sys, zipfile
name, size = sys.argv[2], int(sys.argv[3])
z = zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED)
z.writestr(name + ".qui", '{"version":2,"elements":[]}')
block = bytes(1 << 24)
with z.open(name + "/zeros.bin", "w", force_zip64=True) as out:
  left = size
  while left > 0:
    out.write(block[:min(left, len(block))])
    left -= len(block)
z.close()`, [file, name, String(bytes)]);
}

// Asks the host for the zoom every 100 ms and notes when each answer arrives, and when the import's
// notices and the host's own toasts arrive (page clock, which is the test's clock too).
export async function startRecorder(session) {
  await session.executeScript(`
    const rec = window._zipRec = { answers: [], notices: [], saved: {} };
    for (const name of ['_onZoomChange', '_onImportProjectZipStart', '_onImportProjectZipProgress',
      '_onImportProjectZipDone', '_onImportProjectZipError', 'showToast']) {
      const original = window[name];
      rec.saved[name] = original;
      window[name] = function (...args) {
        if (name === '_onZoomChange') rec.answers.push(Date.now());
        else rec.notices.push([Date.now(), name, String(args[0])]);
        return typeof original === 'function' ? original.apply(this, args) : undefined;
      };
    }
    rec.timer = setInterval(() => window.pb_event({ id: 'quorlin', type: 'get_zoom', value: '' }), 100);
    return true;`);
  return {
    async stop() {
      return session.executeScript(`
        const rec = window._zipRec;
        clearInterval(rec.timer);
        for (const [name, original] of Object.entries(rec.saved)) window[name] = original;
        return { answers: rec.answers, notices: rec.notices };`);
    },
    async notices() { return session.executeScript('return window._zipRec.notices;'); },
  };
}

// The longest wait for a bridge answer between `from` and `to` (ms), counting the edges.
export function longestSilence(answers, from, to) {
  let last = from;
  let longest = 0;
  for (const at of answers.filter((a) => a > from && a <= to)) {
    longest = Math.max(longest, at - last);
    last = at;
  }
  return Math.max(longest, to - last);
}

// Whether no window titled `title` is left within `ms`.
async function goneWithin(desk, title, ms) {
  for (const end = Date.now() + ms; Date.now() < end; await new Promise((r) => setTimeout(r, 100))) {
    if (!desk.windowTitles().includes(title)) return true;
  }
  return false;
}

// Starts an import from the page (or with `press`, as a user does, e.g. a click on Import ZIP) and
// answers the open dialog (and the overwrite question when `replace`, its picture kept as `shot`);
// returns the time the last key was pressed.
export async function importThroughDialogs(desk, session, file, { replace = false, shot, press } = {}) {
  if (press) await press();
  else await session.executeScript('importProjectZip(); return true;');
  const answer = () => desk.answerDialog('Import project', [['key', 'ctrl+l'], ['paste', file], ['key', 'Return']]);
  await answer();
  // The chooser opens in the projects folder and fills its location field with the selected row's name
  // ("Demo/"). On a loaded machine the pasted path has been seen not to take its place: Return then opens
  // that folder, not the zip, and the dialog stays open further down. As a user would, the path is given
  // again there (where no row is selected).
  for (let tries = 0; tries < 2 && !(await goneWithin(desk, 'Import project', 15000)); tries++) {
    process.stderr.write('the import dialog stayed open after its path: the path is given again\n');
    await answer();
  }
  let pressed = Date.now();
  if (replace) {
    await desk.answerDialog('Replace project', [['key', 'alt+y']], shot);
    pressed = Date.now();
  }
  return pressed;
}
