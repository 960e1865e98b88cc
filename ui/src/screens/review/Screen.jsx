// Everything the last scan found, by category, with the boxes that choose
// what the clean removes. Nothing reaches the native side until "Quvel selected".
import ScreenFrame from '../../components/ScreenFrame.jsx';
import { CATEGORY_IDS } from '../../store/categories.js';
import { card, screenSubtitle, screenTitle } from '../../styles.js';
import Group from './Group.jsx';
import ProtectedCard from './ProtectedCard.jsx';
import ReviewBar from './ReviewBar.jsx';
import { useReview } from './useReview.js';

export default function ReviewScreen({ store, onClean }) {
  const review = useReview(store);
  const { focus, focusRef } = review;
  const bar = <ReviewBar {...review.bar} onShowRunning={store.showRunningClean} onClean={() => onClean(CATEGORY_IDS)} />;
  return (
    <ScreenFrame padding="36px 44px 32px" footer={bar}>
      <div style={{ maxWidth: 720 }}>
        <h1 style={screenTitle}>Review what gets removed</h1>
        <p style={screenSubtitle}>
          Green is selected for you and rebuilds on its own. Amber needs your call, and we explain each one. Red is your
          real data, locked so it can never be selected by accident.
        </p>
        {review.missingName ? (
          <div style={{ ...card, padding: '14px 16px', marginTop: 18, fontSize: 13.5, lineHeight: 1.5 }} data-testid="empty-group">
            <strong>{`${review.missingName} is empty.`}</strong>
            {' Quvel found nothing of that kind on this Mac, so there is nothing to review. Anything it did find is listed below.'}
          </div>
        ) : null}
        {review.groups.map((g) => (
          <Group
            key={g.category.id}
            group={g}
            isSelected={store.isSelected}
            onToggle={store.toggleReviewItem}
            focused={focus === g.category.id}
            focusRef={focusRef}
            expanded={review.isExpanded(g.category.id)}
            onExpand={() => review.expand(g.category.id)}
          />
        ))}
        <ProtectedCard items={review.protectedItems} focused={focus === 'protected'} focusRef={focusRef} go={store.go} />
      </div>
    </ScreenFrame>
  );
}
