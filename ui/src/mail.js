// New e-mails to the support address. The shell hands mailto: navigations to
// the system's mail program.
import { SUPPORT_EMAIL } from './config.js';

// Every field is percent-encoded on its own, so nothing in a subject or body
// can add a field or a recipient; line breaks go as CR LF, as mail expects.
export function mailtoUrl(subject, body) {
  const crlf = (text) => String(text).replace(/\r?\n/g, '\r\n');
  return `mailto:${SUPPORT_EMAIL}?subject=${encodeURIComponent(crlf(subject))}&body=${encodeURIComponent(crlf(body))}`;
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
