/** The web view drops the focus of a button that becomes disabled; jsdom keeps it, so a stand-in takes it away. */
export function dropFocus(): void {
  const standIn = document.body.appendChild(document.createElement("input"));
  standIn.focus();
  standIn.remove();
}
