// The stored record of the run just finished.
import { Award } from "lucide-react";
import { Badge, Card, CardBody } from "../app/kit";
import type { TypingTestResult } from "../app/types";

export function TestResultCard({ result }: { result: TypingTestResult }) {
  return (
    <Card className="border-emerald-200">
      <CardBody>
        <div className="flex items-start gap-3.5" data-testid="test-result-card">
          <div className="w-10 h-10 rounded-xl bg-emerald-600 text-white flex items-center justify-center shrink-0">
            <Award size={20} aria-hidden="true" />
          </div>
          <div className="min-w-0 flex flex-col gap-1">
            <div className="flex flex-wrap items-center gap-2">
              <h3 className="text-sm font-semibold text-gray-900">Test Result Recorded</h3>
              <Badge tone={result.passed ? "emerald" : "amber"}>{result.passed ? "Passed" : "Needs Improvement"}</Badge>
            </div>
            {result.certificateCode && (
              <p className="text-sm text-gray-800">
                Certificate Code: <span className="font-mono font-semibold">{result.certificateCode}</span>
              </p>
            )}
            <p className="text-sm text-gray-700 tabular-nums" data-testid="test-result-line">
              Net WPM: {result.netWpm} • Accuracy: {result.accuracy}%
            </p>
          </div>
        </div>
      </CardBody>
    </Card>
  );
}
