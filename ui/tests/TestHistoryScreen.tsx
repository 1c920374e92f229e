import { useEffect, useMemo, useState } from "react";
import { listTypingTestResults } from "../app/commandApi";
import { isGuestProfileId } from "../app/guest";
import { Badge, Card, CardBody, CardHeader } from "../app/kit";
import { useReplyTickets } from "../app/replyTickets";
import type { TypingTestResult } from "../app/types";
import { useStudentRows } from "../app/useStudentRows";
import { ChoiceGroup } from "./ChoiceGroup";
import {
  HISTORY_COLUMNS,
  HISTORY_FILTERS,
  HISTORY_LIMIT,
  filterResults,
  historyFilterLabel,
  historyRow,
  type HistoryFilterId,
} from "./history";

const FILTER_CHOICES = HISTORY_FILTERS.map((id) => ({ value: id, label: historyFilterLabel(id) }));

export interface TestHistoryScreenProps {
  studentId: string;
  desktopActive: boolean;
}

export const HISTORY_EMPTY_TEXT =
  "No matching test records found yet. Complete a Typing Test or Exam Simulation to see your history.";

export function TestHistoryScreen({ studentId, desktopActive }: TestHistoryScreenProps) {
  const [results, setResults] = useStudentRows<TypingTestResult>(studentId);
  const [filter, setFilter] = useState<HistoryFilterId>("all");
  const issue = useReplyTickets([studentId, desktopActive]);

  useEffect(() => {
    // The guest placeholder has no rows in the core and is never sent to it.
    if (!desktopActive || isGuestProfileId(studentId)) return;
    const isLive = issue("history");
    listTypingTestResults(studentId, HISTORY_LIMIT).then(
      (list) => {
        if (isLive() && Array.isArray(list)) setResults(studentId, () => list);
      },
      () => undefined,
    );
  }, [studentId, desktopActive, issue, setResults]);

  const rows = useMemo(() => filterResults(results, filter).map((r) => historyRow(r)), [results, filter]);

  const filters = (
    <ChoiceGroup
      label="Result filter"
      choices={FILTER_CHOICES}
      value={filter}
      onChange={setFilter}
      className="flex gap-1.5"
    />
  );

  return (
    <Card>
      <CardHeader
        title="Typing Test History"
        subtitle="All timed and exam assessments stored locally in SQLite"
        action={filters}
      />
      <CardBody>
        {rows.length === 0 ? (
          <p className="text-sm text-gray-500" data-testid="history-empty">
            {HISTORY_EMPTY_TEXT}
          </p>
        ) : (
          <div className="overflow-x-auto">
            {/* The layout's name may wrap and the columns close up below the wide breakpoint, so that the
                result stays in view on the smallest window. */}
            <table className="w-full min-w-[680px] text-sm">
              <thead>
                <tr className="border-b border-surface-200 text-left">
                  {HISTORY_COLUMNS.map((column) => (
                    <th
                      key={column}
                      scope="col"
                      className="py-2 pr-3 lg:pr-4 text-[11px] font-semibold uppercase tracking-wider text-gray-500"
                    >
                      {column}
                    </th>
                  ))}
                </tr>
              </thead>
              <tbody>
                {rows.map((row) => (
                  <tr key={row.id} className="border-b border-surface-100 last:border-0">
                    <td className="py-2.5 pr-3 lg:pr-4 whitespace-nowrap text-gray-700">{row.date}</td>
                    <td className="py-2.5 pr-3 lg:pr-4 text-gray-700">{row.layout}</td>
                    <td className="py-2.5 pr-3 lg:pr-4 whitespace-nowrap font-semibold text-gray-900 tabular-nums">{row.netWpm}</td>
                    <td className="py-2.5 pr-3 lg:pr-4 whitespace-nowrap tabular-nums text-gray-700">{row.accuracy}</td>
                    <td className="py-2.5 pr-3 lg:pr-4 whitespace-nowrap tabular-nums text-gray-700">{row.duration}</td>
                    <td className="py-2.5 pr-3 lg:pr-4 whitespace-nowrap">
                      {row.certificate ? (
                        <span className="font-mono text-xs text-gray-800">{row.certificate}</span>
                      ) : (
                        <span className="text-gray-400">—</span>
                      )}
                    </td>
                    <td className="py-2.5 whitespace-nowrap">
                      <Badge tone={row.passed ? "emerald" : "amber"}>{row.passed ? "Passed" : "Retry"}</Badge>
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
        )}
      </CardBody>
    </Card>
  );
}
