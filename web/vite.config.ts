/// <reference types="vitest/config" />
import { fileURLToPath } from "node:url";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { defineConfig } from "vite";
import { VitePWA } from "vite-plugin-pwa";
import { firstScreenPreload } from "./first-screen-preload.ts";
import { NETWORK_NAVIGATIONS } from "./service-worker-routes.ts";

const root = fileURLToPath(new URL(".", import.meta.url));

/** The installable web application: its manifest, and a service worker that precaches the whole build. */
const installable = VitePWA({
  registerType: "prompt",
  // The interface registers the worker itself, and only outside the desktop host.
  injectRegister: false,
  filename: "sw.js",
  manifestFilename: "manifest.json",
  // The precache list below already holds the favicons and icons.
  includeManifestIcons: false,
  manifest: {
    id: "/",
    name: "Orbela",
    short_name: "Orbela",
    description: "Weekly goal planning built around the roles you play in your life.",
    lang: "en",
    start_url: "/",
    scope: "/",
    display: "standalone",
    background_color: "#ffffff",
    theme_color: "#ffffff",
    categories: ["productivity", "lifestyle"],
    icons: [
      { src: "/icons/icon-192.png", sizes: "192x192", type: "image/png", purpose: "any" },
      { src: "/icons/icon-512.png", sizes: "512x512", type: "image/png", purpose: "any" },
      { src: "/icons/icon-1024.png", sizes: "1024x1024", type: "image/png", purpose: "any" },
      { src: "/icons/icon-maskable-512.png", sizes: "512x512", type: "image/png", purpose: "maskable" },
      { src: "/icons/icon-monochrome-512.png", sizes: "512x512", type: "image/png", purpose: "monochrome" },
    ],
  },
  workbox: {
    // Every file of the build but the robots file; the worker and its runtime are never precached.
    globPatterns: ["**/*.{js,css,html,svg,png}"],
    // Hashed names change with their content: no revision needed.
    dontCacheBustURLsMatching: /^assets\//,
    // Every page load in the scope gets the entry page, except the service's own paths (the API, CalDAV and
    // its discovery), which go to the network.
    navigateFallback: "/index.html",
    navigateFallbackDenylist: NETWORK_NAVIGATIONS,
    cleanupOutdatedCaches: true,
    clientsClaim: true,
    skipWaiting: false,
  },
});

export default defineConfig({
  root,
  plugins: [react(), tailwindcss(), installable, firstScreenPreload()],
  resolve: { alias: { "@": root } },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    sourcemap: false,
    chunkSizeWarningLimit: 700,
  },
  server: { host: "127.0.0.1", port: 3000, strictPort: true },
  test: {
    environment: "jsdom",
    setupFiles: ["./test/setup.ts"],
    include: ["**/*.test.{ts,tsx}"],
    exclude: ["node_modules/**", "dist/**"],
    restoreMocks: true,
    pool: "forks",
    maxWorkers: 2,
    // Screen tests mount real lazily loaded modules; on a loaded two-core machine the first mount can take
    // several seconds. A generous ceiling keeps them from failing for slowness alone.
    testTimeout: 30_000,
  },
});
