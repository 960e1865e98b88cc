// The onboarding's one question: "Grant Access & scan" asks whether Full
// Disk Access is on, opens System Settings when it is not, and goes on to the
// scan; one question at a time, and a rejected question does nothing.
import { useRef } from 'react';
import { api, ignore } from '../../api.js';

export function useOnboarding(store) {
  const busy = useRef(false);
  const grant = async () => {
    if (busy.current) return;
    busy.current = true;
    try {
      let access;
      try {
        access = await api.hasFullDiskAccess();
      } catch {
        return;
      }
      if (access === false) await api.openFdaSettings().catch(ignore);
      await store.finishOnboarding();
    } finally {
      busy.current = false;
    }
  };
  return {
    grant,
    next: () => store.patch({ onboardStep: 2 }),
    back: () => store.patch({ onboardStep: 1 }),
  };
}
