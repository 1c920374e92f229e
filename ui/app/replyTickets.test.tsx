import { act, render } from "@testing-library/react";
import { StrictMode, useEffect } from "react";
import { describe, expect, it } from "vitest";
import { isGuestProfileId } from "./guest";
import { useReplyTickets } from "./replyTickets";

type Issue = (kind: string) => () => boolean;

function Probe({ studentId, onIssue }: { studentId: string; onIssue: (issue: Issue) => void }) {
  const issue = useReplyTickets([studentId]);
  useEffect(() => onIssue(issue), [issue, onIssue]);
  return null;
}

function mount(studentId = "s-1") {
  let issue: Issue = () => () => false;
  const onIssue = (next: Issue) => {
    issue = next;
  };
  const view = render(
    <StrictMode>
      <Probe studentId={studentId} onIssue={onIssue} />
    </StrictMode>,
  );
  return {
    issue: (kind: string) => issue(kind),
    rerender: (id: string) =>
      view.rerender(
        <StrictMode>
          <Probe studentId={id} onIssue={onIssue} />
        </StrictMode>,
      ),
    unmount: view.unmount,
  };
}

describe("reply tickets", () => {
  it("keep a reply while nothing changed, and only the newest of a kind", () => {
    const probe = mount();
    const first = probe.issue("list");
    const save = probe.issue("save");
    expect([first(), save()]).toEqual([true, true]);
    const second = probe.issue("list");
    expect([first(), second(), save()]).toEqual([false, true, true]);
  });

  it("drop every reply once the student changes or the screen closes", () => {
    const probe = mount();
    const before = probe.issue("list");
    act(() => probe.rerender("s-2"));
    expect(before()).toBe(false);
    const after = probe.issue("list");
    expect(after()).toBe(true);
    probe.unmount();
    expect(after()).toBe(false);
  });

  it("tell the guest placeholder from stored students", () => {
    expect([isGuestProfileId("preview-guest"), isGuestProfileId("p-1")]).toEqual([true, false]);
  });
});
