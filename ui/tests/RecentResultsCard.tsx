// The student's latest results under the test configuration.
import { nearest, oneDecimal } from "../app/format";
import { Badge, Card, CardBody, CardHeader } from "../app/kit";
import type { TypingTestResult } from "../app/types";

export const NO_RECENT_RESULTS_TEXT =
  "No typing tests completed yet. Start a test above to measure your WPM and accuracy.";

export function RecentResultsCard({ results }: { results: readonly TypingTestResult[] }) {
  return (
    <Card>
      <CardHeader title="Recent Test Results" subtitle="Persisted locally in SQLite" />
      <CardBody className="pt-3">
        {results.length === 0 ? (
          <p className="text-sm text-gray-500">{NO_RECENT_RESULTS_TEXT}</p>
        ) : (
          <ul className="divide-y divide-surface-100" data-testid="recent-results">
            {results.map((result) => (
              <li key={result.id} className="flex flex-wrap items-center gap-x-4 gap-y-1 py-2 text-sm">
                <span className="font-semibold text-gray-900 tabular-nums">{nearest(result.netWpm)} WPM</span>
                <span className="text-gray-700 tabular-nums">{oneDecimal(result.accuracy)}% accuracy</span>
                <span className="text-gray-500 tabular-nums">{result.durationSec}s</span>
                {result.certificateCode && (
                  <span className="rounded-md bg-surface-100 border border-surface-200 px-2 py-0.5 font-mono text-xs text-gray-800">
                    {result.certificateCode}
                  </span>
                )}
                <span className="ml-auto">
                  <Badge tone={result.passed ? "emerald" : "amber"}>{result.passed ? "Passed" : "Retry"}</Badge>
                </span>
              </li>
            ))}
          </ul>
        )}
      </CardBody>
    </Card>
  );
}
