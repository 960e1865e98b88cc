// The brand mark: both images are placed, and the style sheet shows the one
// matching the appearance.
import brandLight from '../assets/brand-light.png';
import brandDark from '../assets/brand-dark.png';

export default function BrandMark({ size }) {
  const box = { width: size, height: size };
  return (
    <>
      <img className="vl-brand vl-brand-light" src={brandLight} alt="" style={box} draggable={false} />
      <img className="vl-brand vl-brand-dark" src={brandDark} alt="" style={box} draggable={false} />
    </>
  );
}
