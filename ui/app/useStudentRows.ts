import { useCallback, useState } from "react";

const NONE: never[] = [];

interface HeldRows<T> {
  studentId: string;
  rows: T[];
}

/**
 * A student's rows with the student they were read for. After a switch the last student's rows (certificate
 * codes included) are never shown under the new name, whether the new list is still on its way or could not be
 * read. The setter names the student the new rows belong to, and changes the rows held for that student.
 */
export function useStudentRows<T>(studentId: string) {
  const [held, setHeld] = useState<HeldRows<T>>({ studentId, rows: NONE });
  const rows = held.studentId === studentId ? held.rows : NONE;
  const update = useCallback(
    (owner: string, change: (rows: T[]) => T[]) =>
      setHeld((last) => ({ studentId: owner, rows: change(last.studentId === owner ? last.rows : NONE) })),
    [],
  );
  return [rows, update] as const;
}
