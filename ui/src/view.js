// The panel window's page carries the `panel` query parameter, whatever its value.
export function isPanelView(search) {
  return new URLSearchParams(search).has('panel');
}
