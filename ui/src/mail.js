// New e-mails to the support address. The shell hands mailto: navigations to
// the system's mail program.
import { SUPPORT_EMAIL } from './config.js';

export function mailtoUrl(subject, body) {
  return `mailto:${SUPPORT_EMAIL}?subject=${encodeURIComponent(subject)}&body=${encodeURIComponent(body)}`;
}

export const mailer = {
  open(url) {
    try {
      window.location.assign(url);
    } catch {
      // no mail program: nothing happens
    }
  },
};
