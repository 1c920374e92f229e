import { useEffect, useRef, useState, type ReactNode } from "react";
import { Cloud, Database, HardDrive, LogOut, RefreshCw, ShieldCheck } from "lucide-react";
import {
  cloudAuthStatus,
  cloudLogin,
  cloudLogout,
  cloudRegister,
  createDbBackup,
  dbStatus,
  openExternalUrl,
  triggerSyncNow,
} from "../app/commandApi";
import { APP_VERSION, DEFAULT_API_BASE_URL } from "../app/config";
import type { SignedUpdate } from "../app/frameworkUpdater";
import { errorText } from "../app/ipc";
import { Badge, Button, Card, CardBody, CardHeader } from "../app/kit";
import { isRepeatClick } from "../app/repeatClick";
import { useReplyTickets } from "../app/replyTickets";
import type {
  CloudAuthStatus,
  CloudIdentity,
  DbStatus,
  HealthStatus,
  SyncResult,
  UpdateCheckResult,
} from "../app/types";
import { checkForUpdate, downloadPageOf, failedUpdateCheck } from "../app/updates";
import { forgetFinishedInstall, startSignedInstall, useSignedInstall } from "../app/updateInstall";
import { getHomeRowMode, setHomeRowMode, type HomeRowMode } from "../typing/homeRow";
import { CloudAccountForm, EMPTY_CLOUD_FIELDS, type CloudFormFields, type CloudFormMode } from "./CloudAccountForm";
import { useFocusReturn } from "../app/useFocusReturn";

export interface SettingsScreenProps {
  desktopActive: boolean;
  health: HealthStatus | null;
  healthError: string | null;
  onAuthChanged: (identity: CloudIdentity) => void;
}

const SIGNED_OUT: CloudIdentity = { username: null, firstName: null, studentCode: null };

/** What the root is told after a sign-in or registration. */
function identityOf(status: CloudAuthStatus): CloudIdentity {
  if (!status.isAuthenticated) return SIGNED_OUT;
  return { username: status.username, firstName: status.firstName ?? null, studentCode: status.studentCode ?? null };
}

// A group of keys reads as one: it is never split over two lines.
const Bold = ({ children }: { children: ReactNode }) => (
  <strong className="font-bold text-gray-900 whitespace-nowrap">{children}</strong>
);

/** The signed-in account as the panel names it; the student code stays whole on one line, as it is read out. */
function SignedInName({ status }: { status: CloudAuthStatus }) {
  if (!status.firstName) return <>{status.username ?? ""}</>;
  const name = status.firstName.toUpperCase();
  if (!status.studentCode) return <>{name}</>;
  return (
    <>
      {name} <span className="inline-block max-w-full">({status.studentCode})</span>
    </>
  );
}

const HOME_ROW_OPTIONS: {
  mode: HomeRowMode;
  title: string;
  text: ReactNode;
  chosenLook: string;
  badgeTone: "forest" | "amber";
}[] = [
  {
    mode: "standard_fj",
    title: "Standard Touch Typing (F & J)",
    text: (
      <>
        Left hand on <Bold>A S D F</Bold> (index on F) • Right hand on <Bold>J K L ;</Bold> (index on J). Recommended
        for English, Inscript, and SSC/CPCT standards.
      </>
    ),
    chosenLook: "border-forest-800 ring-2 ring-emerald-300 bg-forest-50/40",
    badgeTone: "forest",
  },
  {
    mode: "shifted_gk",
    title: "Traditional / Shifted Style (G & K)",
    text: (
      <>
        Left hand on <Bold>S D F G</Bold> (index on G) • Right hand on <Bold>K L ; &apos;</Bold> (index on K). Ideal
        for institutes teaching Kruti Dev / Remington shifted hand placement.
      </>
    ),
    chosenLook: "border-forest-800 ring-2 ring-amber-300 bg-amber-50",
    badgeTone: "amber",
  },
];

export function SettingsScreen({ desktopActive, health, healthError, onAuthChanged }: SettingsScreenProps) {
  const [database, setDatabase] = useState<DbStatus | null>(null);
  const [databaseError, setDatabaseError] = useState<string | null>(null);
  const [backupMessage, setBackupMessage] = useState<{ text: string; failed: boolean } | null>(null);
  const [backupRunning, setBackupRunning] = useState(false);
  const [homeRowMode, setHomeRowModeShown] = useState<HomeRowMode>(getHomeRowMode);
  const [account, setAccount] = useState<CloudAuthStatus | null>(null);
  const [formMode, setFormMode] = useState<CloudFormMode>("login");
  const [fields, setFields] = useState<CloudFormFields>({ apiBaseUrl: DEFAULT_API_BASE_URL, ...EMPTY_CLOUD_FIELDS });
  const [formBusy, setFormBusy] = useState(false);
  const [formError, setFormError] = useState<string | null>(null);
  const [syncing, setSyncing] = useState(false);
  const [syncResult, setSyncResult] = useState<SyncResult | null>(null);
  const [updateResult, setUpdateResult] = useState<UpdateCheckResult | null>(null);
  const [signedUpdate, setSignedUpdate] = useState<SignedUpdate | null>(null);
  const [checking, setChecking] = useState(false);
  const install = useSignedInstall();

  const issue = useReplyTickets([desktopActive]);
  // The latest database status, for a failed sync's pending count.
  const databaseRef = useRef<DbStatus | null>(null);
  // Once the user has typed a server address, the account status read at opening leaves it alone.
  const serverTypedRef = useRef(false);
  // The status read at opening, settled either way: commands run in turn, so behind a slow sync it may
  // come after a press of Check for Updates, which must still ask the account's server.
  const openingStatusRef = useRef<Promise<CloudAuthStatus | null>>(Promise.resolve(null));
  // The account card's form or signed-in panel, whichever is shown: its first control takes the focus
  // when signing in or out removes the control that had it.
  const accountPanelRef = useRef<HTMLDivElement>(null);
  const focus = useFocusReturn();

  const showDatabase = (status: DbStatus) => {
    databaseRef.current = status;
    setDatabase(status);
  };

  useEffect(() => {
    if (!desktopActive) return;
    const databaseLive = issue("database");
    const accountLive = issue("account");
    dbStatus().then(
      (status) => {
        if (databaseLive()) showDatabase(status);
      },
      (error: unknown) => {
        if (databaseLive()) setDatabaseError(errorText(error));
      },
    );
    const opening = cloudAuthStatus();
    openingStatusRef.current = opening.then(
      (status) => status,
      () => null,
    );
    opening.then(
      (status) => {
        if (!accountLive()) return;
        setAccount(status);
        if (status.apiBaseUrl && !serverTypedRef.current) {
          setFields((current) => ({ ...current, apiBaseUrl: status.apiBaseUrl }));
        }
      },
      // Without a status the form is shown, with no device id.
      () => undefined,
    );
  }, [desktopActive, issue]);

  const changeFields = (changes: Partial<CloudFormFields>) => {
    if (changes.apiBaseUrl !== undefined) serverTypedRef.current = true;
    setFields((current) => ({ ...current, ...changes }));
  };

  const handleCloudSubmit = async () => {
    const held = focus.hold();
    setFormError(null);
    setFormBusy(true);
    const isLive = issue("account");
    try {
      // Sent as typed: the core trims and checks the address and sends the rest unchanged.
      const status =
        formMode === "login"
          ? await cloudLogin(fields.apiBaseUrl, fields.username, fields.password)
          : await cloudRegister(fields.apiBaseUrl, fields.username, fields.email, fields.password, fields.mobile);
      if (isLive()) {
        setAccount(status);
        setFields((current) => ({ ...current, password: "" }));
      }
      // The account changed in the core even when this screen has been left meanwhile.
      onAuthChanged(identityOf(status));
    } catch (error) {
      if (isLive()) setFormError(errorText(error));
      // The core reports a failure to write its local record of the user after the account's token was
      // stored: the installation is signed in all the same, and this screen and the sidebar must say so.
      await cloudAuthStatus().then(
        (status) => {
          if (!status.isAuthenticated) return;
          if (isLive()) setAccount(status);
          onAuthChanged(identityOf(status));
        },
        () => undefined,
      );
    } finally {
      setFormBusy(false);
      focus.release(held, accountPanelRef);
    }
  };

  const handleSignOut = async () => {
    const held = focus.hold();
    setFormBusy(true);
    setFormError(null);
    const isLive = issue("account");
    try {
      const status = await cloudLogout();
      if (isLive()) {
        setAccount(status);
        // The last pass belonged to this account, and so does one still running; shown under the next
        // sign-in either would read as that one's.
        issue("sync");
        setSyncResult(null);
      }
      onAuthChanged(SIGNED_OUT);
    } catch {
      // A failed sign-out leaves the account signed in, as shown.
    } finally {
      setFormBusy(false);
      focus.release(held, accountPanelRef);
    }
  };

  const handleSyncNow = async () => {
    const held = focus.hold();
    setSyncing(true);
    const isLive = issue("sync");
    try {
      let result: SyncResult;
      try {
        result = await triggerSyncNow();
      } catch (error) {
        if (isLive()) {
          setSyncResult({
            pushedCount: 0,
            duplicateCount: 0,
            failedCount: 0,
            pendingRemaining: databaseRef.current?.pendingSyncCount ?? 0,
            lastSyncAt: null,
            message: errorText(error),
          });
        }
        return;
      }
      if (isLive()) setSyncResult(result);
      const databaseLive = issue("database");
      try {
        const status = await dbStatus();
        if (databaseLive()) showDatabase(status);
      } catch {
        // The sync itself succeeded and stays shown as such; the tiles keep their last reading.
      }
    } finally {
      setSyncing(false);
      focus.release(held, accountPanelRef);
    }
  };

  const shownVersion = health?.version ?? APP_VERSION;

  const handleCheckUpdates = async () => {
    const held = focus.hold();
    setChecking(true);
    setUpdateResult(null);
    setSignedUpdate(null);
    forgetFinishedInstall();
    const isLive = issue("update");
    // What stood in the form at the press: an address typed while the status comes is for the next check.
    const typed = serverTypedRef.current;
    const shownAddress = fields.apiBaseUrl;
    try {
      const opening = await openingStatusRef.current;
      const address = !typed && opening?.apiBaseUrl ? opening.apiBaseUrl : shownAddress;
      const found = await checkForUpdate(address, shownVersion);
      if (isLive()) {
        setUpdateResult(found.result);
        setSignedUpdate(found.signedUpdate);
      }
    } catch (error) {
      if (isLive()) {
        setUpdateResult(failedUpdateCheck(shownVersion, error));
      }
    } finally {
      setChecking(false);
      focus.release(held);
    }
  };

  const handleInstallUpdate = () => {
    if (!signedUpdate) return;
    const held = focus.hold();
    // Settles once the install has failed (and its button can be pressed again) or the restart was asked for.
    void startSignedInstall(signedUpdate).then(() => focus.release(held));
  };

  const handleDownloadUpdate = () => {
    const url =
      updateResult?.downloadUrl || downloadPageOf(account?.apiBaseUrl || fields.apiBaseUrl || DEFAULT_API_BASE_URL);
    openExternalUrl(url).catch(() => undefined);
  };

  const handleCreateBackup = async () => {
    const held = focus.hold();
    setBackupRunning(true);
    const isLive = issue("backup");
    try {
      const path = await createDbBackup();
      if (isLive()) setBackupMessage({ text: `Backup saved: ${path}`, failed: false });
    } catch (error) {
      if (isLive()) setBackupMessage({ text: errorText(error), failed: true });
    } finally {
      setBackupRunning(false);
      focus.release(held);
    }
  };

  const chooseHomeRowMode = (mode: HomeRowMode) => {
    setHomeRowMode(mode);
    setHomeRowModeShown(mode);
  };

  const signedIn = account?.isAuthenticated === true;

  return (
    <div className="space-y-4">
      <Card>
        <CardHeader
          title="Cloud Account & Device Registration"
          subtitle="Optional cloud sync via the Secret Service (never required for offline use)"
          action={
            <Badge tone={signedIn ? "emerald" : "neutral"}>
              <Cloud size={12} aria-hidden="true" />
              {signedIn ? "Signed In" : "Offline Mode"}
            </Badge>
          }
        />
        <CardBody className="space-y-4">
          {account !== null && (
            <p className="text-xs text-gray-600">
              Registered Device ID:{" "}
              <span
                data-selectable="true"
                data-testid="device-id"
                className="inline-block max-w-full break-all rounded border border-surface-200 bg-surface-50 px-1.5 py-0.5 font-mono text-gray-800"
              >
                {account.deviceId}
              </span>
            </p>
          )}
          {!desktopActive ? (
            <p className="text-sm text-gray-600">
              Cloud authentication uses the Secret Service inside the desktop app.
            </p>
          ) : signedIn ? (
            <div ref={accountPanelRef} className="space-y-4">
              <Announcement
                text={syncResult === null || syncing ? "" : `${syncResult.message} (Pending remaining: ${syncResult.pendingRemaining})`}
              />
              <div className="flex flex-col gap-3 rounded-lg border border-emerald-200 bg-emerald-50/60 p-4 sm:flex-row sm:items-center sm:justify-between">
                <div className="min-w-0 space-y-1">
                  <p className="text-sm text-gray-800 [overflow-wrap:anywhere]">
                    Signed in as <span className="font-semibold text-forest-900">
                      <SignedInName status={account} />
                    </span>
                  </p>
                  <p className="text-xs text-gray-600">
                    Server:{" "}
                    <span className="break-all font-mono" data-selectable="true">
                      {account.apiBaseUrl}
                    </span>
                  </p>
                </div>
                <div className="flex shrink-0 flex-wrap gap-2">
                  <Button
                    size="sm"
                    disabled={syncing}
                    icon={<RefreshCw size={14} aria-hidden="true" className={syncing ? "animate-spin" : undefined} />}
                    onClick={() => void handleSyncNow()}
                  >
                    {syncing ? "Syncing..." : "Sync Now"}
                  </Button>
                  <Button
                    size="sm"
                    variant="outline"
                    disabled={formBusy}
                    icon={<LogOut size={14} aria-hidden="true" />}
                    onClick={() => void handleSignOut()}
                  >
                    Sign Out
                  </Button>
                </div>
              </div>
              {syncResult !== null && (
                <p className="text-sm text-gray-700 break-words" data-testid="sync-result">
                  {syncResult.message} (Pending remaining: {syncResult.pendingRemaining})
                </p>
              )}
            </div>
          ) : (
            <div ref={accountPanelRef}>
              <CloudAccountForm
                mode={formMode}
                onModeChange={setFormMode}
                fields={fields}
                onFieldsChange={changeFields}
                busy={formBusy}
                error={formError}
                onBlocked={setFormError}
                onSubmit={() => void handleCloudSubmit()}
              />
            </div>
          )}
        </CardBody>
      </Card>

      <Card>
        <CardHeader
          title="Home Row Finger Placement Guide"
          subtitle="Choose Hindi resting finger placement (English QWERTY always uses Standard F & J)"
        />
        <CardBody className="grid grid-cols-1 gap-3 md:grid-cols-2">
          {HOME_ROW_OPTIONS.map((option) => {
            const chosen = option.mode === homeRowMode;
            return (
              <button
                key={option.mode}
                type="button"
                aria-pressed={chosen}
                className={`rounded-xl border-2 p-4 text-left transition-colors cursor-pointer ${
                  chosen ? option.chosenLook : "border-surface-200 bg-white hover:border-forest-300"
                }`}
                onClick={(event) => !isRepeatClick(event) && chooseHomeRowMode(option.mode)}
              >
                {/* As tall as the badge, so that choosing an option does not move its text. */}
                <span className="flex min-h-[22px] items-center justify-between gap-2">
                  <span className="text-sm font-semibold text-gray-900">{option.title}</span>
                  {chosen && <Badge tone={option.badgeTone}>Active</Badge>}
                </span>
                <span className="mt-1.5 block text-xs leading-relaxed text-gray-600">{option.text}</span>
              </button>
            );
          })}
        </CardBody>
      </Card>

      <Card>
        <CardHeader
          title="Application Updates"
          subtitle={`Current version: v${shownVersion}`}
          action={
            desktopActive && (
              <Button size="sm" variant="outline" disabled={checking} onClick={() => void handleCheckUpdates()}>
                {checking ? "Checking..." : "Check for Updates"}
              </Button>
            )
          }
        />
        <CardBody className="space-y-2">
          {desktopActive && <Announcement text={updateResult?.message ?? ""} />}
          {!desktopActive ? (
            <p className="text-sm text-gray-600">Update checks run inside the desktop application.</p>
          ) : updateResult === null ? (
            <p className="text-sm text-gray-600">
              Signed update manifests are fetched from your configured Velmoran server when online.
            </p>
          ) : (
            <>
              <p className="text-sm font-bold text-forest-800 break-words" data-testid="update-message">
                {updateResult.message}
              </p>
              {updateResult.releaseNotes && (
                <p className="text-xs text-gray-600 whitespace-pre-line break-words">{updateResult.releaseNotes}</p>
              )}
              {updateResult.updateAvailable &&
                (signedUpdate ? (
                  <div className="space-y-1.5">
                    <Button size="sm" disabled={install.installing} onClick={handleInstallUpdate}>
                      {install.installing ? "Installing..." : `Install v${signedUpdate.version} & Restart`}
                    </Button>
                    {install.status !== null && (
                      <p className="text-xs text-forest-800 break-words" data-testid="install-status">
                        {install.status}
                      </p>
                    )}
                  </div>
                ) : (
                  <Button size="sm" onClick={handleDownloadUpdate}>
                    Download Update
                  </Button>
                ))}
            </>
          )}
        </CardBody>
      </Card>

      <Card>
        <CardHeader
          title="Desktop Runtime & Local Storage"
          subtitle="Native command channel diagnostics and the offline data folder"
          action={
            desktopActive ? (
              <Badge tone="emerald">Connected to the native core</Badge>
            ) : (
              <Badge tone="amber">Web Preview Mode</Badge>
            )
          }
        />
        <CardBody className="grid grid-cols-1 gap-3 md:grid-cols-2">
          <section className="rounded-lg border border-surface-200 bg-surface-50 p-4">
            <h4 className="flex items-center gap-1.5 text-xs font-semibold uppercase tracking-wider text-gray-600">
              <ShieldCheck size={14} aria-hidden="true" />
              Application Health
            </h4>
            <div className="mt-3 text-sm">
              {!desktopActive ? (
                <p className="rounded-lg border border-amber-200 bg-amber-50 px-3 py-2 text-xs text-amber-800">
                  This page runs as a browser preview; native diagnostics need the desktop application.
                </p>
              ) : healthError !== null ? (
                <p className="text-red-700 break-words">IPC Error: {healthError}</p>
              ) : health !== null ? (
                <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1.5">
                  <dt className="text-gray-500">Status</dt>
                  <dd className="font-semibold text-gray-900">{health.status.toUpperCase()}</dd>
                  <dt className="text-gray-500">Version</dt>
                  <dd className="font-mono text-gray-900">{health.version}</dd>
                  <dt className="text-gray-500">Platform</dt>
                  <dd className="text-gray-900">
                    {health.platform} ({health.arch})
                  </dd>
                  <dt className="text-gray-500">Offline Ready</dt>
                  <dd className="text-gray-900">{health.offlineReady ? "Yes" : "No"}</dd>
                </dl>
              ) : (
                <p className="text-gray-500">Checking runtime...</p>
              )}
            </div>
          </section>
          <section className="rounded-lg border border-surface-200 bg-surface-50 p-4">
            <h4 className="flex items-center gap-1.5 text-xs font-semibold uppercase tracking-wider text-gray-600">
              <HardDrive size={14} aria-hidden="true" />
              Local App Data Directory
            </h4>
            {health !== null ? (
              <p className="mt-3 break-all font-mono text-xs text-gray-900" data-selectable="true" data-testid="data-dir">
                {health.dataDir}
              </p>
            ) : (
              <p className="mt-3 text-xs text-gray-500">Resolved at run time by the desktop shell.</p>
            )}
            <p className="mt-2 text-xs text-gray-500">SQLite WAL database and rolling backups are stored inside this folder.</p>
          </section>
        </CardBody>
      </Card>

      <Card>
        <CardHeader
          title="SQLite Local Database"
          subtitle="Primary offline-first storage with Write-Ahead Logging (WAL)"
          action={
            desktopActive && (
              <Button size="sm" variant="outline" disabled={backupRunning} onClick={() => void handleCreateBackup()}>
                {backupRunning ? "Creating Backup..." : "Create Backup Now"}
              </Button>
            )
          }
        />
        <CardBody className="space-y-3">
          {desktopActive && databaseError !== null && (
            <p className="text-sm text-red-700 break-words">Database Error: {databaseError}</p>
          )}
          {database !== null ? (
            <>
              <Announcement text={backupMessage === null || backupMessage.failed || backupRunning ? "" : backupMessage.text} />
              <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
                <Tile label="Journal Mode" value={database.journalMode.toUpperCase()} />
                <Tile label="Schema Version" value={`v${database.schemaVersion}`} />
                <Tile label="Profiles / Layouts" value={`${database.studentCount} / ${database.layoutCount}`} />
                <Tile label="Pending Sync" value={String(database.pendingSyncCount)} />
              </div>
              <p className="flex items-start gap-1.5 text-xs text-gray-600">
                <Database size={14} aria-hidden="true" className="mt-0.5 shrink-0" />
                <span className="min-w-0 break-all">
                  <span className="font-mono text-gray-800" data-selectable="true" data-testid="db-path">
                    {database.dbPath}
                  </span>{" "}
                  ({database.fileSizeBytes} bytes)
                </span>
              </p>
              {backupMessage !== null && (
                // A failure is not shown in the colours of a saved backup. The last message keeps its room
                // (hidden) while the next backup runs, so the page does not shrink under a student scrolled
                // to its end and move the button away from the pointer.
                <p
                  aria-hidden={backupRunning || undefined}
                  className={`rounded-lg border px-3 py-2 font-mono text-xs break-all ${backupRunning ? "invisible" : ""} ${
                    backupMessage.failed
                      ? "border-red-200 bg-red-50 text-red-700"
                      : "border-emerald-200 bg-emerald-50 text-emerald-800"
                  }`}
                  data-selectable="true"
                  data-testid="backup-message"
                  role={backupMessage.failed ? "alert" : undefined}
                >
                  {backupMessage.text}
                </p>
              )}
            </>
          ) : desktopActive ? (
            databaseError === null && <p className="text-sm text-gray-500">Loading database status...</p>
          ) : (
            <p className="text-sm text-gray-600">Database diagnostics are available inside the desktop shell.</p>
          )}
        </CardBody>
      </Card>
    </div>
  );
}

function Tile({ label, value }: { label: string; value: string }) {
  return (
    <div className="rounded-lg border border-surface-200 bg-surface-50 px-3 py-2.5">
      <p className="text-[11px] font-semibold uppercase tracking-wider text-gray-500">{label}</p>
      <p className="mt-0.5 text-lg font-bold text-gray-900 tabular-nums">{value}</p>
    </div>
  );
}

/**
 * A live region that is on the page before its text comes: the focus goes back to the button that was
 * pressed, so this is how the outcome is heard. Each text comes as a new line: the web view tells a screen
 * reader of lines added to a region, not of text changed inside one.
 */
function Announcement({ text }: { text: string }) {
  // Fixed, not absolute: placed from the page's body, an absolute box far down the scrolled screen made the
  // whole page scroll under the header.
  return (
    <div className="sr-only" style={{ position: "fixed" }} role="status">
      {text !== "" && <p key={text}>{text}</p>}
    </div>
  );
}
