// Everything that persists: language and appearance (this page's own
// preferences), the protections and protected folders, automatic emptying,
// the cleaning method and update checks (the settings file), and sounds.
// Every change to the settings file sends the whole record the screen holds.
import AutoEmptyPicker from '../../components/AutoEmptyPicker.jsx';
import Icon from '../../components/Icon.jsx';
import ScreenFrame from '../../components/ScreenFrame.jsx';
import { SITE_HOST } from '../../config.js';
import { disabledLook, row, screenTitle, type } from '../../styles.js';
import AccessRow from './AccessRow.jsx';
import AppearanceSettings from './AppearanceSettings.jsx';
import CheckLine from './CheckLine.jsx';
import CleanMethodPicker from './CleanMethodPicker.jsx';
import LanguagePicker from './LanguagePicker.jsx';
import { CHECKING, currentDelay, supportMailUrl } from './model.js';
import Protections from './Protections.jsx';
import Section, { Refusal, SettingRow, smallOutlined } from './Section.jsx';
import ToggleSwitch from './Switch.jsx';
import { useSettings } from './useSettings.js';

export default function SettingsScreen({ store }) {
  const settings = useSettings(store);
  const { copy, info, check } = settings;
  if (copy === null) return null;
  const days = copy.auto_empty_days;

  return (
    <ScreenFrame>
      <div style={{ maxWidth: 720 }}>
        <h1 style={screenTitle}>Settings</h1>

        <Section label="Language">
          <div style={{ paddingBottom: 14 }}>
            <LanguagePicker />
          </div>
        </Section>

        <Section label="Privacy & access">
          <AccessRow granted={settings.granted} onOpen={settings.openAccessSettings} />
        </Section>

        <Section label="Appearance">
          <AppearanceSettings />
        </Section>

        <Section label="Protected items · never scanned">
          <Protections view={settings} whitelist={copy.whitelist} />
        </Section>

        <Section label="Trash & safety">
          <div style={{ padding: '12px 0 16px', borderTop: '1px solid var(--sep)' }}>
            <div style={{ display: 'flex', alignItems: 'baseline', gap: 12 }}>
              <div style={{ fontSize: 14.5, fontWeight: 500, flex: 1 }}>Auto-empty Trash</div>
              <div style={type.label} data-testid="auto-empty-current">
                {currentDelay(days)}
              </div>
            </div>
            <div style={{ ...type.detail, marginTop: 3, marginBottom: 12, lineHeight: 1.45 }}>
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
                style={{ ...smallOutlined, ...disabledLook(check === CHECKING, 0.6) }}
              >
                {check === CHECKING ? 'Checking…' : 'Check now'}
              </button>
            }
          />
          <CheckLine
            result={check}
            updater={settings.updater}
            onInstall={settings.updater.install}
            onDownload={settings.openDownload}
            onQuit={settings.quitForUpdate}
          />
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
                style={{ ...smallOutlined, ...row(6), display: 'inline-flex' }}
              >
                <Icon name="menubar" size={15} />
                Email support
              </a>
            }
          />
        </Section>
      </div>
    </ScreenFrame>
  );
}
