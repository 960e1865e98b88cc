// The update notice under the title strip. Update checks are not wired up in
// this build yet, so it shows nothing.
export default function UpdateBanner() {
  return null;
}
