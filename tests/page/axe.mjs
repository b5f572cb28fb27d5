// axe-core (a test tool from npm, never served to the page) for the accessibility checks of the frame, in
// Chromium and in the real window: its script text to inject, and the expression that runs it.
//
//   await page.addScriptTag({ content: axeSource() });              // Chromium
//   await session.executeScript(axeSource() + '; return 1');          // the real window (WebDriver)
//   const found = await page.evaluate(AXE_CRITICAL)                   // [{rule, targets}], [] when clean
//   const found = await session.executeAsyncScript(AXE_CRITICAL_ASYNC)
//   const found = await session.executeAsyncScript(AXE_NAMES_EVERYWHERE_ASYNC)   // the frame is left unhidden
import fs from 'node:fs';
import path from 'node:path';

import { repo } from './jsdom-page.mjs';

export function axeSource() {
  return fs.readFileSync(path.join(repo, 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');
}

// What is checked: the frame, not the design on the canvas (the user's own components).
const FRAME = `{ exclude: [['#canvas']] }`;

// Every rule of axe runs on what the page shows, once the editor's views have caught up with every change
// (a view drawn while axe reads would leave it holding nodes that are gone); the violations of critical
// impact come back with the selectors of the elements at fault and the markup of the first.
const RUN = `(typeof _qlFlushChanges === 'function' && _qlFlushChanges(),
  axe.run(${FRAME}, { resultTypes: ['violations'] }).then((r) => r.violations
  .filter((v) => v.impact === 'critical')
  .map((v) => ({ rule: v.id, targets: v.nodes.map((n) => n.target.join(' ')), first: v.nodes[0].html }))))`;

export const AXE_CRITICAL = `(${RUN})`;
export const AXE_CRITICAL_ASYNC = `const done = arguments[arguments.length - 1]; ${RUN}.then(done, (e) => done(String(e)));`;

// Only the rules that a form control or button has a name, on every control of the document with the
// hidden parts of the frame shown (sections of other component types, rows that a choice reveals, the
// file fields behind their buttons); the welcome dialog's last-project button stays hidden, shown only
// with the project's name in it.
export const AXE_NAMES_EVERYWHERE = `(() => {
  const kept = (node) => node.closest('#btn-welcome-last, #canvas') ||
    ['SCRIPT', 'STYLE', 'TEMPLATE', 'OPTION', 'OPTGROUP'].includes(node.tagName);
  for (const node of document.querySelectorAll('[hidden]')) if (!kept(node)) node.hidden = false;
  for (const node of document.querySelectorAll('body *')) {
    if (!kept(node) && getComputedStyle(node).display === 'none') node.style.setProperty('display', 'block', 'important');
  }
  return axe.run(${FRAME}, { resultTypes: ['violations'],
    runOnly: ['label', 'select-name', 'button-name', 'input-button-name', 'aria-input-field-name', 'aria-toggle-field-name'] })
    .then((r) => r.violations.map((v) => ({ rule: v.id, targets: v.nodes.map((n) => n.target.join(' ')) })));
})()`;
export const AXE_NAMES_EVERYWHERE_ASYNC = `const done = arguments[arguments.length - 1]; ${AXE_NAMES_EVERYWHERE}.then(done, (e) => done(String(e)));`;
