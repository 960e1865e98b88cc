// Everything that persists: language and appearance (this page's own
// preferences), the protections and protected folders, automatic emptying,
// the cleaning method and update checks (the settings file), and sounds.
// Every change to the settings file sends the whole record the screen holds.
import { api } from '../api.js';
import AutoEmptyPicker from '../components/AutoEmptyPicker.jsx';
import Icon from '../components/Icon.jsx';
import IconTile from '../components/IconTile.jsx';
import SectionLabel from '../components/SectionLabel.jsx';
import { SITE_HOST } from '../config.js';
import { formatNumber } from '../format.js';
import { mailtoUrl } from '../mail.js';
import { card, linkButton, screenTitle, smallButton, smallFilledButton, smallLinkButton } from '../styles.js';
import { downloadFraction } from '../update/useUpdater.js';
import { shownPath } from '../wirePath.js';
import { ellipsis, ignore } from './common.js';
import {
  AppearanceSettings,
  CleanMethodPicker,
  LanguagePicker,
  SectionHeader,
  SettingRow,
  ToggleSwitch,
} from './settingsParts.jsx';
import { CHECKING, useSettings } from './useSettings.js';

export function supportMailUrl(device) {
  const d = device ?? {};
  const field = (v) => (typeof v === 'string' ? v : '');
  return mailtoUrl(
    'Quvel: bug or problem',
    `Describe what happened:\n\n\nMac model / macOS version: ${field(d.model)} / macOS ${field(d.macos)}\nQuvel version: ${field(d.app_version)}\n`,
  );
}

// Also the look of the support link.
const smallOutlined = { ...smallButton, textDecoration: 'none' };

function Section({ label, value, children }) {
  return (
    <section aria-label={label} style={{ ...card, marginTop: 22, padding: '16px 20px 6px' }}>
      <SectionHeader label={label} value={value} />
      {children}
    </section>
  );
}

function AccessRow({ granted, onOpen }) {
  const desc =
    granted === null
      ? 'Checking…'
      : granted
        ? 'Granted. Quvel can see caches, Trash and System Data. Revoke anytime in System Settings.'
        : 'Not granted. Some categories (Trash, System Data) stay hidden until you allow it.';
  let action = null;
  if (granted === true) {
    action = (
      <span style={{ fontSize: 12.5, fontWeight: 600, padding: '4px 10px', borderRadius: 8, color: 'var(--green-text)', background: 'var(--green-soft)' }}>
        ✓ Granted
      </span>
    );
  } else if (granted === false) {
    action = (
      <button type="button" onClick={onOpen} style={smallFilledButton()}>
        Open System Settings
      </button>
    );
  }
  return <SettingRow title="Full Disk Access" desc={desc} action={action} />;
}

function Protections({ entries, whitelist, refusal, onSwitch, onRemoveFolder, onAddFolder }) {
  return (
    <div>
      <p style={{ fontSize: 13, color: 'var(--text-2)', lineHeight: 1.5, paddingBottom: 12 }}>
        Protected folders are never scanned and never selected. Switch one off and it becomes reviewable instead: it shows
        up in scans, is still never selected for you, and still only ever moves to the Trash. macOS's own files cannot be
        switched off, because it refuses to delete them whatever any app asks.
      </p>
      {entries.map((e, i) => (
        <div
          key={`${i}:${e.key}`}
          data-testid="protection-row"
          style={{ display: 'flex', alignItems: 'center', gap: 12, padding: '10px 0', borderTop: '1px solid var(--sep)' }}
        >
          <IconTile name="lock" size={28} radius={8} iconSize={15} color="var(--red)" background="var(--red-soft)" />
          <div style={{ flex: 1, minWidth: 0 }}>
            <div style={{ fontSize: 13.5, fontWeight: 500 }}>{e.name}</div>
            <div style={{ fontSize: 12, color: 'var(--text-3)', marginTop: 2 }}>{e.note}</div>
          </div>
          {e.removable ? (
            <ToggleSwitch on={e.on} onClick={() => onSwitch(e)} label={e.name} />
          ) : (
            <span style={{ fontSize: 12.5, color: 'var(--text-3)', fontWeight: 600 }}>Always</span>
          )}
        </div>
      ))}
      {whitelist.length > 0 ? (
        <div style={{ paddingTop: 14 }}>
          <SectionLabel style={{ paddingBottom: 6 }}>Added by you</SectionLabel>
          {whitelist.map((path, i) => (
            <div
              key={`${i}:${path}`}
              data-testid="whitelist-row"
              style={{ display: 'flex', alignItems: 'center', gap: 12, padding: '9px 0', borderTop: '1px solid var(--sep)' }}
            >
              <span style={{ width: 9, height: 9, borderRadius: '50%', background: 'var(--red)', flexShrink: 0 }} />
              <div style={{ flex: 1, minWidth: 0 }}>
                <div style={{ ...ellipsis, fontSize: 13.5, fontWeight: 500 }}>{shownPath(path.split('/').filter(Boolean).pop() ?? path)}</div>
                <div style={{ ...ellipsis, fontSize: 12, color: 'var(--text-3)', marginTop: 2 }}>{`${shownPath(path)} · locked`}</div>
              </div>
              <button
                type="button"
                title="Remove from protected. This folder will be scanned again"
                aria-label={`Remove ${shownPath(path)} from protected`}
                onClick={() => onRemoveFolder(path)}
                style={{ ...smallOutlined, padding: '3px 9px', color: 'var(--text-2)' }}
              >
                ✕
              </button>
            </div>
          ))}
        </div>
      ) : null}
      <div style={{ padding: '10px 0 12px', borderTop: '1px solid var(--sep)' }}>
        <button type="button" onClick={onAddFolder} style={{ ...linkButton, padding: 0, fontWeight: 600 }}>
          + Add a folder to protect
        </button>
        <Refusal refusal={refusal} where="protections" />
      </div>
    </div>
  );
}

// Why the last change of this section was not stored, while it is the last.
function Refusal({ refusal, where }) {
  if (!refusal || refusal.where !== where) return null;
  return (
    <p role="alert" data-testid="settings-refusal" style={{ fontSize: 13, fontWeight: 600, color: 'var(--amber-text)', margin: '10px 0' }}>
      {refusal.text}
    </p>
  );
}

function CheckLine({ result, updater, onInstall }) {
  if (result === null || result === CHECKING) return null;
  const line = { fontSize: 12.5, lineHeight: 1.5, padding: '0 0 12px' };
  if (typeof result === 'string') {
    return (
      <p data-testid="check-line" style={{ ...line, color: 'var(--amber-text)' }}>
        {result}
      </p>
    );
  }
  const secondary = { ...line, color: 'var(--text-2)' };
  if (!result.newer) {
    return <p data-testid="check-line" style={secondary}>{`Quvel ${result.current} is the current version.`}</p>;
  }
  const state = updater.state;
  if (state.phase === 'downloading') {
    const fraction = downloadFraction(state);
    const pct = fraction === null ? '' : `${formatNumber(Math.round(fraction * 100), 0)}%`;
    return <p data-testid="check-line" style={secondary}>{`Downloading Quvel ${result.latest}… ${pct}`}</p>;
  }
  const download = () => api.openPage('download').catch(ignore);
  if (state.phase === 'ready') {
    return (
      <p data-testid="check-line" style={secondary}>
        <strong>{`Quvel ${state.version} is ready.`}</strong>{' '}
        Quit Quvel, then drag it onto Applications. macOS will not replace it while it is running.{' '}
        <button type="button" onClick={() => api.quitForUpdate().catch(ignore)} style={smallLinkButton}>
          Quit Quvel →
        </button>
      </p>
    );
  }
  if (state.phase === 'error') {
    return (
      <p data-testid="check-line" style={secondary}>
        <span style={{ color: 'var(--amber-text)' }}>{state.message}</span>{' '}
        <button type="button" onClick={download} style={smallLinkButton}>
          {`Open ${SITE_HOST} →`}
        </button>
      </p>
    );
  }
  return (
    <p data-testid="check-line" style={secondary}>
      <strong>{`Quvel ${result.latest} is out.`}</strong>
      {` You have ${result.current}. `}
      {result.can_install ? (
        <button type="button" onClick={onInstall} style={smallLinkButton}>
          Install it →
        </button>
      ) : (
        <button type="button" onClick={download} style={smallLinkButton}>
          Download it →
        </button>
      )}
    </p>
  );
}

export default function SettingsScreen({ store }) {
  const settings = useSettings(store);
  const { copy, info, check } = settings;
  if (copy === null) return null;
  const days = copy.auto_empty_days;

  return (
    <div style={{ padding: '36px 44px 44px', animation: 'vl-fade 0.3s ease-out' }}>
      <div style={{ maxWidth: 720 }}>
        <h1 style={screenTitle}>Settings</h1>

        <Section label="Language">
          <div style={{ paddingBottom: 14 }}>
            <LanguagePicker />
          </div>
        </Section>

        <Section label="Privacy & access">
          <AccessRow granted={settings.granted} onOpen={() => api.openFdaSettings().catch(ignore)} />
        </Section>

        <Section label="Appearance">
          <AppearanceSettings />
        </Section>

        <Section label="Protected items · never scanned">
          <Protections
            entries={settings.entries}
            whitelist={copy.whitelist}
            refusal={settings.refusal}
            onSwitch={settings.switchProtection}
            onRemoveFolder={settings.removeFolder}
            onAddFolder={settings.addFolder}
          />
        </Section>

        <Section label="Trash & safety">
          <div style={{ padding: '12px 0 16px', borderTop: '1px solid var(--sep)' }}>
            <div style={{ display: 'flex', alignItems: 'baseline', gap: 12 }}>
              <div style={{ fontSize: 14.5, fontWeight: 500, flex: 1 }}>Auto-empty Trash</div>
              <div style={{ fontSize: 12.5, color: 'var(--text-3)' }} data-testid="auto-empty-current">
                {`Currently: ${days === 0 ? 'Never (off)' : `${days} days`}`}
              </div>
            </div>
            <div style={{ fontSize: 12.5, color: 'var(--text-2)', marginTop: 3, marginBottom: 12, lineHeight: 1.45 }}>
              Off by default. When on, cleaned space becomes permanent automatically, and it cannot be undone afterward.
            </div>
            <AutoEmptyPicker value={days} onChange={(n) => settings.save({ auto_empty_days: n })} />
            <Refusal refusal={settings.refusal} where="trash" />
          </div>
        </Section>

        <Section label="Cleaning method">
          <div style={{ paddingBottom: 14 }}>
            <CleanMethodPicker value={copy.clean_method} onChange={(m) => settings.save({ clean_method: m })} />
            <Refusal refusal={settings.refusal} where="method" />
          </div>
        </Section>

        <Section label="Updates & display" value={info?.app_version ? `Version ${info.app_version}` : null}>
          <SettingRow
            title="Check for updates automatically"
            desc={`Asks ${SITE_HOST} whether a newer version exists: once at launch, and every few hours if you leave Quvel running. Nothing downloads until you press Install.`}
            action={
              <ToggleSwitch
                on={copy.updates_auto}
                label="Check for updates automatically"
                onClick={settings.toggleUpdatesAuto}
              />
            }
          />
          <Refusal refusal={settings.refusal} where="updates" />
          <SettingRow
            title="Updates & upgrades"
            action={
              <button
                type="button"
                disabled={check === CHECKING}
                onClick={settings.checkNow}
                style={{ ...smallOutlined, opacity: check === CHECKING ? 0.6 : 1, cursor: check === CHECKING ? 'default' : 'pointer' }}
              >
                {check === CHECKING ? 'Checking…' : 'Check now'}
              </button>
            }
          />
          <CheckLine result={check} updater={settings.updater} onInstall={settings.updater.install} />
          <SettingRow
            title="Cleaning sounds"
            desc="A soft blip as items are removed and a chime when a clean finishes."
            action={
              <ToggleSwitch
                on={settings.sounds}
                label="Cleaning sounds"
                onClick={settings.toggleSounds}
              />
            }
          />
          <SettingRow title="Menu bar" desc="Quvel's menu bar icon is always available. It shows free space and cleans in one click." />
        </Section>

        <Section label="Support">
          <SettingRow
            title="Contact support"
            desc="Found a bug or need help? Email us. We read everything."
            action={
              <a
                href={supportMailUrl(info)}
                style={{ ...smallOutlined, display: 'inline-flex', alignItems: 'center', gap: 6 }}
              >
                <Icon name="menubar" size={15} />
                Email support
              </a>
            }
          />
        </Section>
      </div>
    </div>
  );
}
