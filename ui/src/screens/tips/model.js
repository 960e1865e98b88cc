// What the Tips screen says: three sections of tips, a few with a link to the
// overview.
export const TIP_SECTIONS = Object.freeze([
  {
    title: 'What macOS already does for you',
    items: [
      {
        heading: 'Memory',
        body: 'macOS manages RAM automatically with compression and swap. It rarely needs manual “cleaning,” which is why Quvel only helps when pressure is genuinely high.',
      },
      {
        heading: 'Malware',
        body: 'macOS includes built-in protection. XProtect, Gatekeeper and the Malware Removal Tool run quietly in the background, which is why Quvel is a cleaner and not an antivirus.',
      },
      {
        heading: 'Storage',
        body: 'macOS offers Optimized Storage, but it cannot safely reach caches, dev junk, snapshots or the hidden “System Data.” That is the gap Quvel fills.',
        link: 'Run a Smart Scan',
      },
    ],
  },
  {
    title: 'Keep your battery healthy',
    items: [
      { body: 'Enable Optimized Battery Charging; avoid constant 100% or full drains.' },
      { body: 'Keep macOS updated; check Battery Health in Settings.' },
      { body: 'Reduce background apps and login items that drain power.' },
      { body: 'Lower brightness or use Low Power Mode on the go.' },
    ],
  },
  {
    title: 'Keep your Mac in good shape',
    items: [
      { body: 'Restart occasionally. It clears memory and refreshes services better than any RAM cleaner.' },
      { body: 'Keep ~10–15% of your drive free for smooth performance.', link: 'Open Smart Scan' },
      { body: 'Review login items and background processes.' },
      { body: "Run Quvel's safe clean periodically. Monthly is plenty for most people." },
    ],
  },
]);
