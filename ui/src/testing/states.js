// Every screen's states, gathered from the screens' folders (each folder's states.js), for
// the tests and the browser run; the page never reaches them. A new screen's states need
// no line here.
//
// `states()` answers {name: record}: "empty", "measuring", "full", "refused" and "failed"
// where a screen has them, and any view of its own by what it shows ("details",
// "empty-trash"). A record is plain JSON: `fake`, the fake bridge's options
// (fakeBridge.js; the jobs the commands start report by themselves unless it names the
// `jobs` that do); `fresh`, to start before onboarding; `press`, the controls clicked in
// turn once the screen is open, each by its name (a sidebar entry by its label, else a
// button, a checkbox, a switch or a tab); `emit`, [event, payload] pairs sent after those;
// `hover`, a control the pointer then rests on; `window`, the window's size when it is not
// the usual one; `shows`, a text the screen then shows; `ready`, an element it then has. A
// screen with a sidebar entry is opened from it once the first scan has ended, any other by
// the presses.
const folders = import.meta.glob('../screens/*/states.js', { eager: true });

// Each screen's states by its id, the name of its folder.
export const SCREEN_STATES = Object.freeze(
  Object.fromEntries(Object.entries(folders).map(([path, module]) => [path.split('/').at(-2), module.states])),
);

// The menu-bar panel's states, on the panel window's page.
export { states as PANEL_STATES } from '../panel/states.js';
