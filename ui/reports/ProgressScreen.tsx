import { useEffect, useRef, useState, type ReactNode } from "react";
import { Award, CircleCheck, Clock, Flame, Gauge, RotateCcw, Sparkles, Target, TrendingUp } from "lucide-react";
import { nearest } from "../app/format";
import { Badge, Button, Card, CardBody, CardHeader, StatCard } from "../app/kit";
import type { ProgressSummary, TrendPoint } from "../app/types";
import { isRepeatClick } from "../app/repeatClick";
import { useMounted } from "../app/useMounted";
import { useStudentSwitch } from "../app/useStudentSwitch";
import { getWeakKeys, type WeakKey } from "../practice/weakKeyCoach";
import { useCurrentStreak } from "../typing/useCurrentStreak";
import { buildAchievements, type Achievement } from "./achievements";
import { HEAT_MAP_KEYS, filterLanguage, keyTone, weakKeyLanguage, type HeatMapFilter, type KeyTone } from "./heatMap";
import { TREND_COLUMNS, barHeightPercent, barTitle, statTiles, trendScale } from "./progressFigures";

export interface ProgressScreenProps {
  summary: ProgressSummary;
  /** Opens the weak-key coach for "hi" or "en"; without it there is no "Fix Weak Keys" button. */
  onPracticeWeakKeys?: (language: "hi" | "en") => void;
  /** Resets the student's progress; without it there is no reset row. */
  onResetProgress?: () => Promise<void>;
  /** The student the figures belong to: a reset confirmed after a switch of student would reset the other one. */
  studentId?: string;
}

const TILE_ICONS = [Gauge, Target, Clock, CircleCheck];

export function ProgressScreen({ summary, onPracticeWeakKeys, onResetProgress, studentId = "" }: ProgressScreenProps) {
  const [filter, setFilter] = useState<HeatMapFilter>("all");
  const [confirming, setConfirming] = useState(false);
  // The question holds only for the student it was asked for; after a switch the row starts again.
  useStudentSwitch(studentId, () => setConfirming(false));
  const [resetting, setResetting] = useState(false);
  const mounted = useMounted();
  const streakDays = useCurrentStreak();
  const weakKeys = getWeakKeys(HEAT_MAP_KEYS, filterLanguage(filter));
  const achievements = buildAchievements(summary, streakDays);

  const confirmReset = async () => {
    if (!onResetProgress) return;
    setResetting(true);
    try {
      await onResetProgress();
    } catch {
      // A failed reset leaves the old figures; the screen reports nothing.
    } finally {
      // Also after a failure, so the row never stays on "Resetting...". The re-rendering this causes
      // also reads the key statistics and the streak that the reset has just cleared.
      if (mounted.current) {
        setResetting(false);
        setConfirming(false);
      }
    }
  };

  return (
    <div className="space-y-3.5">
      <div className="grid grid-cols-1 sm:grid-cols-2 lg:grid-cols-4 gap-3">
        {statTiles(summary).map((tile, index) => {
          const Icon = TILE_ICONS[index];
          return (
            <StatCard
              key={tile.label}
              label={tile.label}
              value={tile.value}
              caption={tile.caption}
              icon={<Icon size={20} aria-hidden="true" />}
            />
          );
        })}
      </div>

      <Card>
        <CardHeader
          title="Recent Speed & Accuracy Trend"
          subtitle="Last 10 recorded practice sessions and typing tests"
          action={<TrendingUp size={20} className="text-forest-700" aria-hidden="true" />}
        />
        <CardBody>
          {summary.recentTrend.length === 0 ? (
            <p className="text-sm text-gray-500 py-6 text-center">
              Complete practice drills or typing tests to see your speed progression chart here.
            </p>
          ) : (
            <TrendChart points={summary.recentTrend} bestNetWpm={summary.bestNetWpm} />
          )}
        </CardBody>
        {onResetProgress && (
          <ResetRow
            confirming={confirming}
            resetting={resetting}
            onAsk={() => setConfirming(true)}
            onCancel={() => setConfirming(false)}
            onConfirm={() => void confirmReset()}
          />
        )}
      </Card>

      <div className="grid grid-cols-1 xl:grid-cols-2 gap-3.5">
        <Card>
          <CardHeader
            title="Key Accuracy Heatmap (Weak-Key Coach)"
            subtitle="Keys sorted from lowest to highest accuracy across your sessions"
            action={
              <div className="flex flex-wrap items-center justify-end gap-2">
                <FilterSwitch filter={filter} onChange={setFilter} />
                {onPracticeWeakKeys && (
                  <Button
                    size="sm"
                    icon={<Sparkles size={14} aria-hidden="true" />}
                    onClick={() => onPracticeWeakKeys(weakKeyLanguage(filter, weakKeys))}
                  >
                    Fix Weak Keys
                  </Button>
                )}
              </div>
            }
          />
          <CardBody>
            {weakKeys.length === 0 ? (
              <p className="text-sm text-gray-500">
                Type a few drills or tests to unlock per-key accuracy heatmap and personalized weak-key coaching.
              </p>
            ) : (
              <ul className="flex flex-wrap gap-2" aria-label="Key accuracy">
                {weakKeys.map((weak) => (
                  <KeyTile key={weak.key} weak={weak} />
                ))}
              </ul>
            )}
          </CardBody>
        </Card>

        <Card>
          <CardHeader
            title="Daily Streak & Achievement Badges"
            subtitle={`Current Daily Streak: ${streakDays} day(s)`}
            action={
              <Badge tone={streakDays > 0 ? "amber" : "neutral"}>
                <Flame size={12} aria-hidden="true" />
                {streakDays}d Streak
              </Badge>
            }
          />
          <CardBody>
            <ul className="grid grid-cols-1 sm:grid-cols-2 gap-2.5" aria-label="Achievements">
              {achievements.map((achievement) => (
                <AchievementTile key={achievement.id} achievement={achievement} />
              ))}
            </ul>
          </CardBody>
        </Card>
      </div>
    </div>
  );
}

function TrendChart({ points, bestNetWpm }: { points: readonly TrendPoint[]; bestNetWpm: number }) {
  const scale = trendScale(points);
  const columns: (TrendPoint | null)[] = Array.from({ length: TREND_COLUMNS }, (_, i) => points[i] ?? null);
  return (
    <div>
      <div className="grid grid-cols-10 gap-2 h-44 items-end" role="list" aria-label="Trend chart">
        {columns.map((point, index) =>
          point === null ? (
            <div key={index} className="h-full" aria-hidden="true" />
          ) : (
            <div key={index} role="listitem" className="h-full flex flex-col items-center gap-1 min-w-0">
              {/* The figure sits above its bar in room kept free for it, so that a bar's percentage is of
                  the bar area alone and tall bars are not squeezed to one height. */}
              <div className="flex-1 min-h-0 w-full pt-[19px] flex flex-col items-center justify-end">
                <div
                  data-testid="trend-bar"
                  title={barTitle(point)}
                  className={
                    point.source === "test"
                      ? "relative w-full max-w-8 rounded-t-md bg-[#174934]"
                      : "relative w-full max-w-8 rounded-t-md bg-[#2f966c]/80"
                  }
                  style={{ height: `${barHeightPercent(point.netWpm, scale)}%` }}
                >
                  <span className="absolute bottom-full mb-1 left-1/2 -translate-x-1/2 text-[10px] leading-[15px] font-semibold text-gray-600 tabular-nums whitespace-nowrap">
                    {nearest(point.netWpm)}
                  </span>
                </div>
              </div>
              <span className="text-[10px] text-gray-500 tabular-nums">{point.label}</span>
            </div>
          ),
        )}
      </div>
      <div className="mt-3 flex flex-wrap items-center justify-between gap-2 text-xs text-gray-600">
        <div className="flex items-center gap-4">
          <span className="inline-flex items-center gap-1.5">
            <span className="w-3 h-3 rounded-sm bg-[#174934]" aria-hidden="true" />
            Typing Test
          </span>
          <span className="inline-flex items-center gap-1.5">
            <span className="w-3 h-3 rounded-sm bg-[#2f966c]/80" aria-hidden="true" />
            Practice Session
          </span>
        </div>
        <span className="inline-flex items-center gap-1.5 font-semibold text-forest-800">
          <Award size={14} aria-hidden="true" />
          Peak: {nearest(bestNetWpm)} WPM
        </span>
      </div>
    </div>
  );
}

interface ResetRowProps {
  confirming: boolean;
  resetting: boolean;
  onAsk: () => void;
  onCancel: () => void;
  onConfirm: () => void;
}

function ResetRow({ confirming, resetting, onAsk, onCancel, onConfirm }: ResetRowProps) {
  // Each answer replaces the button that had the focus. The question's safe answer, Cancel, takes it (not
  // the reset, which Tab would reach first); afterwards the first button takes it back.
  const rowRef = useRef<HTMLDivElement>(null);
  const shownConfirming = useRef(confirming);
  useEffect(() => {
    if (shownConfirming.current === confirming) return;
    shownConfirming.current = confirming;
    rowRef.current?.querySelector<HTMLButtonElement>(confirming ? "[data-reset-cancel]" : "[data-reset-ask]")?.focus();
  }, [confirming]);
  return (
    <div ref={rowRef} className="px-5 py-3 border-t border-surface-200 flex flex-wrap items-center justify-between gap-3">
      <p className="text-sm text-gray-600">Want to start all lessons and tests fresh?</p>
      {confirming ? (
        <div className="flex items-center gap-2">
          <Button size="sm" disabled={resetting} onClick={(event) => !isRepeatClick(event) && onConfirm()}>
            {resetting ? "Resetting..." : "Confirm Reset All Progress"}
          </Button>
          <Button size="sm" variant="outline" disabled={resetting} onClick={onCancel} data-reset-cancel>
            Cancel
          </Button>
        </div>
      ) : (
        <Button
          size="sm"
          variant="outline"
          icon={<RotateCcw size={14} aria-hidden="true" />}
          onClick={onAsk}
          data-reset-ask
        >
          Reset Student Progress
        </Button>
      )}
    </div>
  );
}

const FILTERS: readonly [HeatMapFilter, string][] = [
  ["all", "All"],
  ["hi", "Hindi"],
  ["en", "English"],
];

function FilterSwitch({ filter, onChange }: { filter: HeatMapFilter; onChange: (filter: HeatMapFilter) => void }) {
  return (
    <div role="group" aria-label="Heatmap language" className="inline-flex rounded-lg border border-surface-200 p-0.5">
      {FILTERS.map(([id, label]) => (
        <button
          key={id}
          type="button"
          aria-pressed={filter === id}
          onClick={() => onChange(id)}
          className={
            filter === id
              ? "px-2.5 py-1 rounded-md text-xs font-medium bg-forest-800 text-white cursor-pointer"
              : "px-2.5 py-1 rounded-md text-xs font-medium text-gray-600 hover:bg-surface-100 cursor-pointer"
          }
        >
          {label}
        </button>
      ))}
    </div>
  );
}

const KEY_TONES: Record<KeyTone, string> = {
  red: "bg-red-50 border-red-200 text-red-800",
  amber: "bg-amber-50 border-amber-200 text-amber-800",
  green: "bg-emerald-50 border-emerald-200 text-emerald-800",
};

function KeyTile({ weak }: { weak: WeakKey }) {
  const tone = keyTone(weak.accuracyPct);
  return (
    <li
      data-tone={tone}
      title={`${weak.hits} hits, ${weak.errors} errors`}
      className={`w-14 rounded-lg border px-2 py-1.5 text-center ${KEY_TONES[tone]}`}
    >
      <span className="block font-mono font-bold text-base leading-tight">{weak.key.toUpperCase()}</span>
      <span className="block text-[11px] tabular-nums">{weak.accuracyPct}%</span>
    </li>
  );
}

function AchievementTile({ achievement }: { achievement: Achievement }): ReactNode {
  return (
    <li
      data-earned={achievement.earned}
      className={
        achievement.earned
          ? "rounded-lg border border-emerald-200 bg-emerald-50 p-3"
          : "rounded-lg border border-surface-200 bg-surface-100 p-3 opacity-60"
      }
    >
      <div className="flex items-center justify-between gap-2">
        <p className="text-sm font-bold text-gray-900">{achievement.title}</p>
        <Badge tone={achievement.earned ? "emerald" : "neutral"}>{achievement.earned ? "Earned" : "Locked"}</Badge>
      </div>
      <p className="mt-1 text-xs text-gray-600">{achievement.description}</p>
    </li>
  );
}
