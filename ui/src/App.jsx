export default function App() {
  return <h1>Quvel</h1>;
}
