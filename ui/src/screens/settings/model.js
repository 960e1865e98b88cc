// The settings screen's rules: the cleaning methods it offers, the lines it
// shows of the stored delay, the mails it opens, and the section that shows
// a field's failed save.
import { systemLanguage } from '../../appearance.js';
import { mailtoUrl } from '../../mail.js';

export const CHECKING = 'checking';

export const CLEAN_METHODS = Object.freeze([
  {
    value: 'immediate',
    title: 'Free space immediately',
    badge: 'Recommended',
    desc: 'Caches and logs are deleted outright, so space is freed right away. They rebuild on their own. Your own files are never included, and always go to the Trash.',
  },
  {
    value: 'trash',
    title: 'Move junk to Trash',
    badge: null,
    desc: 'Caches and logs go to the Trash too, so nothing is freed until you empty it. Slower, but every removal stays reversible.',
  },
]);

export const currentDelay = (days) => `Currently: ${days === 0 ? 'Never (off)' : `${days} days`}`;

// The section of the screen that shows a field's failed save.
const SECTIONS = { whitelist: 'protections', auto_empty_days: 'trash', clean_method: 'method', updates_auto: 'updates' };
export const sectionOf = (fields) => SECTIONS[Object.keys(fields)[0]] ?? 'protections';

// A protected folder as its row names it: its last component, and the whole path.
export const folderLabel = (path) => path.split('/').filter(Boolean).pop() ?? path;

// The support mail, with the Mac's facts once they are known.
export function supportMailUrl(device) {
  const d = device ?? { model: '', macos: '', app_version: '' };
  return mailtoUrl(
    'Quvel: bug or problem',
    `Describe what happened:\n\n\nMac model / macOS version: ${d.model} / macOS ${d.macos}\nQuvel version: ${d.app_version}\n`,
  );
}

// A request for a language that is not ready yet.
export function languageRequestUrl(name) {
  return mailtoUrl(
    `Quvel in ${name}`,
    `I'd use Quvel in ${name}.\n\n(Sent from Settings → Language. My Mac is set to ${systemLanguage()}.)`,
  );
}
