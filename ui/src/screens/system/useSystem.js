// System Data's data, asked once each time the screen opens and not polled:
// the device facts, the swap notice and the system's own assets; a failure
// leaves the line empty, the notice out and the card out.
import { api } from '../../api.js';
import { useLatestAnswer } from '../../components/useLatestAnswer.js';
import { SAFE_CATEGORIES, systemDataRows, systemFigures } from './model.js';

// "macOS 14.5 · MacBook Pro", leaving out what the Mac did not tell.
function deviceLine(device) {
  const parts = [device?.macos ? `macOS ${device.macos}` : '', device?.model ?? ''].map((p) => String(p).trim());
  return parts.filter(Boolean).join(' · ');
}

export function useSystem(store) {
  const assets = useLatestAnswer(() => api.systemAssets()).value ?? [];
  const device = useLatestAnswer(() => api.deviceInfo()).value;
  const swap = useLatestAnswer(() => api.swapInfo()).value;
  const rows = systemDataRows(store);
  const safeItems = store.itemsFor([...SAFE_CATEGORIES]);
  return {
    deviceLine: deviceLine(device),
    swap,
    assets,
    rows,
    figures: systemFigures(rows, safeItems),
    noSafe: safeItems.length === 0,
  };
}
