import { defineConfig } from 'vite';

export default defineConfig({
  base: '/',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // One script, one style sheet, two brand images: nothing inlined as data.
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    modulePreload: false,
  },
  server: { port: 1420, strictPort: true },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{js,jsx}'],
  },
});
