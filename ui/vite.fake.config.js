// Builds the fake bridge as one plain script for browser tests: injected
// before the page's own script, it defines window.QuvelFake
// (QuvelFake.installFakeBridge(options) and the sample records).
import { defineConfig } from 'vite';

export default defineConfig({
  build: {
    outDir: 'testing-dist',
    emptyOutDir: true,
    minify: false,
    lib: {
      entry: 'src/testing/fakeBridge.js',
      name: 'QuvelFake',
      formats: ['iife'],
      fileName: () => 'fake-bridge.js',
    },
  },
});
