import { defineConfig } from 'vite';

export default defineConfig({
  base: '/',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // One style sheet, two brand images and the scripts (the first view's, then one per screen
    // loaded after the first frame): nothing inlined as data.
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    modulePreload: false,
    rollupOptions: {
      output: {
        // The single style sheet carries the entry's name, like the script.
        assetFileNames: (asset) =>
          (asset.names ?? [asset.name]).some((n) => n?.endsWith('.css'))
            ? 'assets/index-[hash][extname]'
            : 'assets/[name]-[hash][extname]',
      },
    },
  },
  server: { port: 1420, strictPort: true },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{js,jsx}'],
    setupFiles: ['src/testing/setup.js'],
    // Whole-window flows render hundreds of rows; leave room on a loaded machine (the
    // test run shares its cores with the native suites).
    testTimeout: 60000,
    // No more test workers than the run's jobs, and at most three: a jsdom worker that cannot
    // start within a minute fails its files, and a few start in time on a loaded machine.
    maxWorkers: Math.min(Number(process.env.QUVEL_JOBS) || 3, 3),
  },
});
