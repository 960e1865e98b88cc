// Said while the Trash is listed again and that takes more than a moment: what is shown
// below is the last listing.
import { type } from '../../styles.js';

export default function ListingNote() {
  return (
    <p role="status" data-testid="trash-listing" style={{ ...type.note, marginTop: 12 }}>
      Listing the Trash again… the items below are from the last listing.
    </p>
  );
}
