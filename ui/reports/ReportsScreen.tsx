import { useEffect, useState } from "react";
import { Printer } from "lucide-react";
import { listTypingTestResults } from "../app/commandApi";
import { formatCoreTime, nearest, oneDecimal } from "../app/format";
import { isGuestProfileId } from "../app/guest";
import { Button, Card, CardBody, CardHeader } from "../app/kit";
import { printDocument } from "../app/printDocument";
import { useReplyTickets } from "../app/replyTickets";
import type { ProgressSummary, TypingTestResult } from "../app/types";
import { CertificatePanel } from "./CertificatePanel";
import { CERTIFICATE_RESULT_LIMIT, certificateQrImage, certificatesOf, selectedCertificate } from "./certificates";

export interface ReportsScreenProps {
  studentId: string;
  /** The active profile's own display name. */
  studentName: string;
  summary: ProgressSummary;
  desktopActive: boolean;
}

interface OwnedList {
  studentId: string;
  certificates: TypingTestResult[];
}

interface QrImage {
  code: string;
  dataUrl: string;
}

export function ReportsScreen({ studentId, studentName, summary, desktopActive }: ReportsScreenProps) {
  const [list, setList] = useState<OwnedList | null>(null);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [qr, setQr] = useState<QrImage | null>(null);
  const issue = useReplyTickets([studentId, desktopActive]);

  useEffect(() => {
    // Web Preview has no stored results; the guest placeholder has no row in the core.
    if (!desktopActive || isGuestProfileId(studentId)) return;
    const isLive = issue("certificates");
    listTypingTestResults(studentId, CERTIFICATE_RESULT_LIMIT)
      .then((results) => {
        if (!isLive() || !Array.isArray(results)) return;
        const certificates = certificatesOf(results);
        setList({ studentId, certificates });
        if (certificates.length > 0) setSelectedId(certificates[0].id);
      })
      .catch(() => undefined);
  }, [studentId, desktopActive, issue]);

  // A list read for another student is never shown: its certificates would carry this student's name.
  const certificates = list !== null && list.studentId === studentId ? list.certificates : [];
  const selected = selectedCertificate(certificates, selectedId);
  const code = selected?.certificateCode ?? "";

  useEffect(() => {
    if (code === "") return;
    let live = true;
    certificateQrImage(code).then((dataUrl) => {
      if (live && dataUrl !== null) setQr({ code, dataUrl });
    });
    return () => {
      live = false;
    };
  }, [code]);

  // Only the selected certificate's own QR code is ever shown.
  const qrImage = qr !== null && qr.code === code ? qr.dataUrl : null;

  return (
    <div className="space-y-3.5">
      <Card className="break-inside-avoid">
        <CardHeader
          title="Student Performance Report"
          subtitle={`Summary for ${studentName}`}
          action={
            <Button
              size="sm"
              variant="outline"
              className="no-print"
              icon={<Printer size={14} aria-hidden="true" />}
              onClick={() => printDocument(`Progress Report ${studentName}`)}
            >
              Print / Save PDF
            </Button>
          }
        />
        <CardBody>
          <dl className="grid grid-cols-2 md:grid-cols-4 gap-4">
            <ReportFigure label="Average Speed" value={`${nearest(summary.avgNetWpm)} WPM`} highlight />
            <ReportFigure label="Best Speed" value={`${nearest(summary.bestNetWpm)} WPM`} />
            <ReportFigure label="Average Accuracy" value={`${oneDecimal(summary.avgAccuracy)}%`} />
            <ReportFigure label="Lessons Completed" value={`${summary.lessonsCompleted} / ${summary.totalLessons}`} />
          </dl>
        </CardBody>
      </Card>

      <Card>
        <CardHeader
          title="Achievement Certificates"
          subtitle="Generated automatically when you pass a Typing Test or Exam Simulation"
        />
        <CardBody className="space-y-4">
          {selected === null ? (
            <p className="text-sm text-gray-500">
              No certificates earned yet. Pass a timed Typing Test or Competitive Exam Simulation to unlock your first
              certificate.
            </p>
          ) : (
            <>
              <div className="no-print flex flex-wrap gap-2" role="group" aria-label="Certificates">
                {certificates.map((result) => (
                  <button
                    key={result.id}
                    type="button"
                    aria-pressed={result.id === selected.id}
                    onClick={() => setSelectedId(result.id)}
                    className={
                      result.id === selected.id
                        ? "px-3 py-1.5 rounded-lg border border-forest-800 bg-forest-800 text-white font-mono text-xs cursor-pointer"
                        : "px-3 py-1.5 rounded-lg border border-surface-200 bg-surface-100 text-gray-700 hover:bg-forest-50 font-mono text-xs cursor-pointer"
                    }
                  >
                    {`${result.certificateCode} (${nearest(result.netWpm)} WPM)`}
                  </button>
                ))}
              </div>
              <CertificatePanel
                studentName={studentName}
                netWpm={selected.netWpm}
                accuracy={selected.accuracy}
                issuedOn={formatCoreTime(selected.completedAt, (date) => date.toLocaleDateString())}
                certificateCode={code}
                qrImage={qrImage}
              />
              <div className="no-print flex justify-center">
                <Button
                  size="sm"
                  icon={<Printer size={14} aria-hidden="true" />}
                  onClick={() => printDocument(`Certificate ${code}`)}
                >
                  Print / Save Certificate PDF
                </Button>
              </div>
            </>
          )}
        </CardBody>
      </Card>
    </div>
  );
}

function ReportFigure({ label, value, highlight = false }: { label: string; value: string; highlight?: boolean }) {
  return (
    <div>
      <dt className="text-[11px] font-semibold uppercase tracking-wider text-gray-500">{label}</dt>
      <dd className={`mt-1 text-xl font-bold tabular-nums ${highlight ? "text-[#174934]" : "text-gray-900"}`}>
        {value}
      </dd>
    </div>
  );
}
