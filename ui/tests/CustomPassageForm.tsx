// The form for a custom passage: pasted, or imported from a text file, then kept in the library.
import { Upload } from "lucide-react";
import { useEffect, useRef, useState, type ChangeEvent } from "react";
import { Button } from "../app/kit";
import { readTextFile, titleFromFileName } from "../app/textFile";
import { blankToType } from "../typing/keyboardText";

export interface CustomPassageFormProps {
  title: string;
  text: string;
  onTitleChange: (title: string) => void;
  onTextChange: (text: string) => void;
  onImported: (title: string, text: string) => void;
  onSave: () => void;
}

export function CustomPassageForm(p: CustomPassageFormProps) {
  const fileRef = useRef<HTMLInputElement>(null);
  const mounted = useRef(true);
  const [importMessage, setImportMessage] = useState<string | null>(null);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const onFile = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    // Cleared so that choosing the same file again is seen as a change.
    event.target.value = "";
    if (!file) return;
    void readTextFile(file).then((read) => {
      if (!mounted.current) return;
      if (!read.ok) {
        setImportMessage(read.message);
        return;
      }
      setImportMessage(null);
      const text = read.text.trim();
      // Invisible characters alone (zero-width spaces copied from a web page) leave nothing to type.
      if (!blankToType(text)) p.onImported(titleFromFileName(file.name), text);
    });
  };

  return (
    <div className="flex flex-col gap-2.5" data-testid="custom-passage-form">
      <div className="flex flex-wrap items-center gap-2">
        <Button
          size="sm"
          variant="outline"
          icon={<Upload size={14} aria-hidden="true" />}
          onClick={() => fileRef.current?.click()}
        >
          Import .txt File
        </Button>
        <input
          ref={fileRef}
          type="file"
          accept=".txt,text/plain"
          className="hidden"
          data-testid="custom-file-input"
          onChange={onFile}
        />
        <Button size="sm" variant="secondary" disabled={blankToType(p.text)} onClick={p.onSave}>
          Save to Passage Library
        </Button>
      </div>
      {importMessage && (
        <p className="text-xs text-amber-800" role="alert">
          {importMessage}
        </p>
      )}
      <input
        type="text"
        value={p.title}
        placeholder="Passage Title"
        aria-label="Passage Title"
        onChange={(e) => p.onTitleChange(e.target.value)}
        className="w-full rounded-lg border border-surface-200 bg-white px-3 py-2 text-sm focus:outline-2 focus:outline-forest-700"
      />
      <textarea
        rows={4}
        value={p.text}
        placeholder="Paste any English or Hindi paragraph here (or import a .txt file)..."
        aria-label="Custom passage text"
        onChange={(e) => p.onTextChange(e.target.value)}
        className="w-full rounded-lg border border-surface-200 bg-white px-3 py-2 text-sm resize-y focus:outline-2 focus:outline-forest-700"
      />
    </div>
  );
}
