// A stand-in for the desktop's default programs in a test home (tests/tools/tmpenv.mjs): the http, https
// and mailto addresses that a program hands to the desktop (GIO's default application of the address's
// scheme, read from $XDG_CONFIG_HOME/mimeapps.list) are written to a file, one per line, instead of
// opening a browser or a mail program. Node built-ins only.
//
//   const opened = installFakeOpener(tmp);   // before the program starts
//   opened()                                 // -> the addresses handed over so far
import fs from 'node:fs';
import path from 'node:path';

const ID = 'quorlin-test-opener.desktop';
const SCHEMES = ['http', 'https', 'mailto'];

export function installFakeOpener(tmp) {
  const log = path.join(tmp.root, 'opened-addresses.txt');
  const script = path.join(tmp.root, 'open-address.sh');
  fs.writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log.replace(/'/g, `'\\''`)}'\n`, { mode: 0o755 });
  const applications = path.join(tmp.env.XDG_DATA_HOME, 'applications');
  fs.mkdirSync(applications, { recursive: true });
  fs.writeFileSync(path.join(applications, ID), ['[Desktop Entry]', 'Type=Application', 'Name=Test opener',
    `Exec=${script} %u`, `MimeType=${SCHEMES.map((s) => `x-scheme-handler/${s};`).join('')}`, 'NoDisplay=true', ''].join('\n'));
  fs.writeFileSync(path.join(tmp.env.XDG_CONFIG_HOME, 'mimeapps.list'),
    ['[Default Applications]', ...SCHEMES.map((s) => `x-scheme-handler/${s}=${ID}`), ''].join('\n'));
  return () => (fs.existsSync(log) ? fs.readFileSync(log, 'utf8').split('\n').filter(Boolean) : []);
}
