// A screenshot's image filling its box (`fit` as CSS object-fit), or the
// photo mark while there is none.
import Icon from '../../components/Icon.jsx';

export default function ShotImage({ src, alt, fit, iconSize }) {
  if (!src) return <Icon name="photo" size={iconSize} color="var(--text-3)" stroke={1.4} />;
  return <img src={src} alt={alt} draggable={false} style={{ width: '100%', height: '100%', objectFit: fit, display: 'block' }} />;
}
