import { useState } from "react";
import {
  ArrowRight,
  BookOpen,
  CircleCheck,
  ClipboardCheck,
  Clock,
  Flame,
  Gauge,
  GraduationCap,
  Keyboard,
  KeyRound,
  Moon,
  RefreshCw,
  Sun,
  Sunrise,
  Target,
  type LucideIcon,
} from "lucide-react";
import { isDesktop, openExternalUrl } from "./commandApi";
import { APP_VERSION, DEFAULT_API_BASE_URL } from "./config";
import {
  accuracyValue,
  averageSpeedValue,
  bestSpeedCaption,
  goalPercent,
  greetingFor,
  lessonsValue,
  practiceMinutes,
  recentActivity,
  type Greeting,
} from "./dashboardFigures";
import type { SignedUpdate } from "./frameworkUpdater";
import { Badge, Button, Card, CardBody, CardHeader, StatCard, pastelCardStyle } from "./kit";
import type { RouteId } from "./routes";
import type { ProgressSummary, UpdateCheckResult } from "./types";
import { checkForUpdate, failedUpdateCheck } from "./updates";
import { forgetFinishedInstall, startSignedInstall, useSignedInstall } from "./updateInstall";
import { useFocusReturn } from "./useFocusReturn";
import { useCurrentStreak } from "../typing/useCurrentStreak";

interface DashboardModule {
  route: RouteId;
  title: string;
  subtitle: string;
  badge: string;
  icon: LucideIcon;
}

export const DASHBOARD_MODULES: readonly DashboardModule[] = [
  {
    route: "lessons",
    title: "64 Structured Lessons (EN & HI)",
    subtitle: "32 English + 32 Hindi step-by-step exercises from home row to exam mastery.",
    badge: "32 EN • 32 HI",
    icon: BookOpen,
  },
  {
    route: "practice",
    title: "Practice, Weak-Key Coach & Games",
    subtitle: "Drills, personalized Weak-Key Coach, and 5 Speed Games (including Cloud Typing) in English & Hindi.",
    badge: "Drills & Games",
    icon: Keyboard,
  },
  {
    route: "typing-test",
    title: "34+ Passages, Letters & Stories",
    subtitle: "Timed tests with 3-mode Backspace, Word Limit, .txt import, and mistake review.",
    badge: "Assessment",
    icon: ClipboardCheck,
  },
  {
    route: "exam-practice",
    title: "All-India Govt Exam Mode",
    subtitle:
      "32 exam passages per preset for SSC CGL/CHSL, RRB NTPC, BELTRON Bihar, Delhi Police, CPCT & High Court.",
    badge: "Exam Prep",
    icon: GraduationCap,
  },
];

const GREETING_ICONS: Record<Greeting, LucideIcon> = {
  "Good Morning": Sunrise,
  "Good Afternoon": Sun,
  "Good Evening": Moon,
};

const ORANGE_BUTTON =
  "inline-flex items-center gap-1.5 rounded-lg bg-orange-500 hover:bg-orange-600 text-white px-3 py-2 text-xs font-bold shadow-xs cursor-pointer transition-colors";

export interface DashboardProps {
  studentName: string;
  summary: ProgressSummary;
  cloudUsername?: string | null;
  apiBaseUrl?: string;
  onNavigate: (routeId: RouteId) => void;
}

export function Dashboard({
  studentName,
  summary,
  cloudUsername = null,
  apiBaseUrl = DEFAULT_API_BASE_URL,
  onNavigate,
}: DashboardProps) {
  const [greeting] = useState<Greeting>(() => greetingFor(new Date().getHours()));
  const minutes = practiceMinutes(summary);
  const percent = goalPercent(minutes);
  const streak = useCurrentStreak();
  const GreetingIcon = GREETING_ICONS[greeting];
  const activity = recentActivity(summary.recentTrend);

  return (
    <div className="space-y-3.5">
      <section className="rounded-xl bg-gradient-to-r from-forest-950 via-forest-900 to-forest-800 text-white p-4 sm:p-5 border border-forest-800 border-l-4 border-l-orange-500 flex flex-wrap items-center justify-between gap-4 shadow-sm">
        {/* The buttons go under the greeting when the band is too narrow for both side by side (the
            band's width, not the window's, decides: the sidebar takes part of the window). */}
        <div className="flex items-start gap-3.5 min-w-0 flex-1 basis-80">
          <div className="w-12 h-12 rounded-2xl bg-gradient-to-br from-orange-500 to-amber-500 text-white flex items-center justify-center shrink-0 shadow-md ring-2 ring-orange-400/30">
            <GreetingIcon size={24} aria-hidden="true" />
          </div>
          <div className="min-w-0">
            <p className="flex flex-wrap items-center gap-1.5 text-[11px] font-semibold uppercase tracking-wider text-forest-100/70">
              {/* Each "•" goes with the words after it, so a wrapped line never ends in one. */}
              <span>Offline-First Workspace</span>
              <span className="inline-flex items-center gap-1.5">
                <span aria-hidden="true">•</span>
                <span>Local Storage Ready</span>
              </span>
              {streak > 0 && (
                <span className="inline-flex items-center gap-1.5">
                  <span aria-hidden="true">•</span>
                  <span className="inline-flex items-center gap-1 text-amber-300" data-testid="streak">
                    <Flame size={12} aria-hidden="true" />
                    {streak}d Streak
                  </span>
                </span>
              )}
            </p>
            <h1 className="mt-1 text-xl sm:text-2xl font-bold [overflow-wrap:anywhere]">
              {greeting}, <span className="text-orange-400">{studentName}</span>
            </h1>
            <p className="mt-1 text-sm text-forest-100/80">
              Build speed and accuracy in English and Hindi typing. All lessons, practice sessions, and test results
              are saved locally on this PC.
            </p>
          </div>
        </div>
        <div className="flex flex-wrap gap-2 shrink-0">
          {!cloudUsername && (
            <Button
              variant="outline"
              size="md"
              icon={<KeyRound size={16} aria-hidden="true" />}
              className="bg-amber-400 hover:bg-amber-300 text-forest-950 border-amber-300 font-semibold"
              onClick={() => onNavigate("settings")}
            >
              Cloud Sync Login
            </Button>
          )}
          <Button variant="secondary" size="md" onClick={() => onNavigate("lessons")}>
            Browse Lessons
          </Button>
          <Button
            variant="outline"
            size="md"
            className="!bg-gradient-to-r !from-orange-500 !to-amber-500 hover:!from-orange-600 hover:!to-amber-600 !text-white !border-0 font-bold shadow-sm"
            onClick={() => onNavigate("typing-test")}
          >
            Start Typing Test
          </Button>
        </div>
      </section>

      <div className="grid grid-cols-1 sm:grid-cols-2 lg:grid-cols-4 gap-3">
        <StatCard
          tone="forest"
          label="Average Speed"
          value={averageSpeedValue(summary)}
          caption={bestSpeedCaption(summary)}
          icon={<Gauge size={20} aria-hidden="true" />}
        />
        <StatCard
          tone="orange"
          label="Accuracy"
          value={accuracyValue(summary)}
          caption="Target: 95%+ for exam readiness"
          icon={<Target size={20} aria-hidden="true" />}
        />
        <StatCard
          tone="sky"
          label="Practice Time"
          value={`${minutes} min`}
          caption="Today's goal: 20 minutes"
          icon={<Clock size={20} aria-hidden="true" />}
        />
        <StatCard
          tone="emerald"
          label="Lessons Completed"
          value={lessonsValue(summary)}
          caption={`${summary.testsPassed} typing test(s) passed`}
          icon={<CircleCheck size={20} aria-hidden="true" />}
        />
      </div>

      <UpdateCard apiBaseUrl={apiBaseUrl} />

      <div className="grid grid-cols-1 lg:grid-cols-3 gap-3.5">
        <Card className="lg:col-span-2">
          <CardHeader title="Start Learning & Practicing" subtitle="Choose a training module to begin" />
          <CardBody className="grid grid-cols-1 sm:grid-cols-2 gap-3">
            {DASHBOARD_MODULES.map((module, index) => {
              const Icon = module.icon;
              return (
                <button
                  key={module.route}
                  type="button"
                  className={`text-left rounded-xl border p-3.5 transition-all duration-150 flex flex-col justify-between gap-2 cursor-pointer group shadow-2xs hover:shadow-md hover:-translate-y-0.5 ${pastelCardStyle(index)}`}
                  onClick={() => onNavigate(module.route)}
                >
                  <div className="flex items-start justify-between gap-2">
                    <div className="w-8 h-8 rounded-lg bg-gradient-to-br from-orange-100 to-amber-100 text-orange-700 group-hover:from-orange-500 group-hover:to-amber-500 group-hover:text-white transition-all flex items-center justify-center">
                      <Icon size={16} aria-hidden="true" />
                    </div>
                    <Badge tone="amber">{module.badge}</Badge>
                  </div>
                  <div>
                    <p className="text-sm font-semibold text-gray-900">{module.title}</p>
                    <p className="mt-0.5 text-xs text-gray-600">{module.subtitle}</p>
                  </div>
                  <span className="inline-flex items-center gap-1 text-xs font-semibold text-forest-800">
                    Open module
                    <ArrowRight size={14} aria-hidden="true" className="transition-transform group-hover:translate-x-0.5" />
                  </span>
                </button>
              );
            })}
          </CardBody>
        </Card>

        <Card>
          <CardHeader title="Recent Activity" subtitle="Latest local sessions & tests" />
          <CardBody className="space-y-4">
            {activity.length === 0 ? (
              <div className="rounded-xl border border-dashed border-sky-200 bg-gradient-to-br from-sky-50/60 to-surface-50 p-6 text-center">
                <p className="text-sm font-semibold text-gray-800">No sessions recorded yet</p>
                <p className="mt-1 text-xs text-gray-500">
                  Your typing lessons, practice drills, and timed test results will appear here once recorded.
                </p>
              </div>
            ) : (
              <ul className="space-y-2" aria-label="Recent Activity">
                {activity.map((row, index) => (
                  <li key={index} className="flex items-center justify-between gap-2 text-sm">
                    <span className="font-medium text-gray-800">{row.source}</span>
                    <span className="font-semibold text-amber-800 bg-amber-50 border border-amber-200/70 px-2 py-0.5 rounded-full tabular-nums">
                      {row.figure}
                    </span>
                  </li>
                ))}
              </ul>
            )}
            <div>
              <div className="flex items-center justify-between text-xs">
                <span className="font-semibold text-gray-700">Daily Practice Goal</span>
                <span className="tabular-nums text-gray-600">{minutes} / 20 min</span>
              </div>
              <div
                className="mt-1.5 h-2.5 w-full rounded-full bg-surface-200 overflow-hidden"
                role="progressbar"
                aria-label="Daily Practice Goal"
                aria-valuemin={0}
                aria-valuemax={100}
                aria-valuenow={percent}
              >
                <div
                  className="h-full bg-gradient-to-r from-orange-500 via-amber-500 to-emerald-500 rounded-full transition-all"
                  style={{ width: `${percent}%` }}
                />
              </div>
            </div>
          </CardBody>
        </Card>
      </div>
    </div>
  );
}

function UpdateCard({ apiBaseUrl }: { apiBaseUrl: string }) {
  const [result, setResult] = useState<UpdateCheckResult | null>(null);
  const [signedUpdate, setSignedUpdate] = useState<SignedUpdate | null>(null);
  const [checking, setChecking] = useState(false);
  const { installing, status: installStatus } = useSignedInstall();
  const focus = useFocusReturn();

  const check = async () => {
    const held = focus.hold();
    setChecking(true);
    setSignedUpdate(null);
    forgetFinishedInstall();
    try {
      const found = await checkForUpdate(apiBaseUrl, APP_VERSION);
      setResult(found.result);
      setSignedUpdate(found.signedUpdate);
    } catch (error) {
      setResult(failedUpdateCheck(APP_VERSION, error));
    } finally {
      setChecking(false);
      focus.release(held);
    }
  };

  const install = (update: SignedUpdate) => {
    const held = focus.hold();
    // Settles once the install has failed (and its button can be pressed again) or the restart was asked for.
    void startSignedInstall(update).then(() => focus.release(held));
  };

  const downloadUrl = result?.downloadUrl;
  return (
    <Card className="border-sky-200/80 border-l-4 border-l-sky-600 bg-gradient-to-r from-sky-50/50 via-white to-emerald-50/30">
      <div className="px-5 py-4 flex flex-col sm:flex-row sm:items-center sm:justify-between gap-3">
        <div className="flex items-start gap-3 min-w-0">
          <div className="w-9 h-9 rounded-lg bg-sky-600 text-white flex items-center justify-center shrink-0">
            <RefreshCw size={18} aria-hidden="true" />
          </div>
          <div className="min-w-0">
            <div className="flex items-center gap-2">
              <h3 className="text-sm font-semibold text-gray-900">Application Updates</h3>
              <Badge tone="forest">v{APP_VERSION}</Badge>
            </div>
            {result === null ? (
              <p className="mt-0.5 text-xs text-gray-600">
                Running Velmoran Typing Tutor v{APP_VERSION}. Check for the latest features & fixes.
              </p>
            ) : result.updateAvailable ? (
              <p className="mt-0.5 text-xs font-semibold text-orange-600">
                Update Available: v{result.latestVersion} — ready to download!
              </p>
            ) : (
              <p className="mt-0.5 text-xs text-gray-600">{result.message}</p>
            )}
          </div>
        </div>
        <div className="flex flex-col items-start sm:items-end gap-1.5 shrink-0">
          <div className="flex flex-wrap items-center gap-2">
            {result?.updateAvailable && signedUpdate && (
              <button
                type="button"
                className={`${ORANGE_BUTTON} disabled:opacity-60`}
                disabled={installing}
                onClick={() => install(signedUpdate)}
              >
                {installing ? (installStatus ?? "Installing...") : `Install v${signedUpdate.version} & Restart`}
              </button>
            )}
            {result?.updateAvailable && !signedUpdate && downloadUrl && (
              <button
                type="button"
                className={ORANGE_BUTTON}
                onClick={() => void openExternalUrl(downloadUrl).catch(() => undefined)}
              >
                Download v{result.latestVersion}
              </button>
            )}
            {isDesktop() && (
              <Button
                variant="outline"
                size="sm"
                className="border-orange-300 text-orange-700 hover:bg-orange-50"
                disabled={checking}
                onClick={() => void check()}
              >
                {checking ? "Checking..." : "Check Updates"}
              </Button>
            )}
          </div>
          {signedUpdate && !installing && installStatus && <p className="text-xs text-red-700">{installStatus}</p>}
        </div>
      </div>
    </Card>
  );
}
