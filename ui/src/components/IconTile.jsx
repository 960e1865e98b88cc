// A rounded square (or, with `radius` half the size, a disc) holding one icon
// at about half its size: the screens' large marks ("lock" on the Full Disk
// Access pages, the Trash card's "history"). `style` adds to the tile's own; any
// other attribute passes through.
import Icon from './Icon.jsx';

export default function IconTile({ name, size, color, background, radius = Math.round(size * 0.27), iconSize, stroke, style, ...rest }) {
  return (
    <div
      aria-hidden="true"
      {...rest}
      style={{
        width: size,
        height: size,
        borderRadius: radius,
        background,
        color,
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        flexShrink: 0,
        ...style,
      }}
    >
      <Icon name={name} size={iconSize ?? Math.round(size * 0.46)} stroke={stroke} />
    </div>
  );
}
