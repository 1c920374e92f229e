import { useCallback, useState } from "react";
import type { TypingTestResult } from "../app/types";

const NONE: TypingTestResult[] = [];

interface HeldResults {
  studentId: string;
  results: TypingTestResult[];
}

/**
 * Results with the student they were read for. After a switch the last student's rows (certificate codes
 * included) are never shown under the new name, whether the new list is still on its way or could not be read.
 */
export function useStudentResults(studentId: string) {
  const [held, setHeld] = useState<HeldResults>({ studentId, results: NONE });
  const results = held.studentId === studentId ? held.results : NONE;
  const update = useCallback(
    (owner: string, change: (results: TypingTestResult[]) => TypingTestResult[]) =>
      setHeld((last) => ({ studentId: owner, results: change(last.studentId === owner ? last.results : NONE) })),
    [],
  );
  return [results, update] as const;
}
