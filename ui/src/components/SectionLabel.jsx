// The small upper-case label over a section, a list or a column, in its three
// looks: `small` (lists and columns), `large` (a whole section), `spaced`.
import { sectionLabel, sectionLabelLarge, sectionLabelSpaced } from '../styles.js';

const LOOKS = { small: sectionLabel, large: sectionLabelLarge, spaced: sectionLabelSpaced };

export default function SectionLabel({ as: Tag = 'div', look = 'small', style, children, ...rest }) {
  return (
    <Tag {...rest} style={{ ...LOOKS[look], ...style }}>
      {children}
    </Tag>
  );
}
