export default function Panel() {
  return <h1>Quvel</h1>;
}
