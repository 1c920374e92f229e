import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./App";
import { guardDragAndDrop } from "./dropGuard";
import { guardHeldEnter } from "./heldEnter";
import "./index.css";

const rootElement = document.getElementById("root");
if (!rootElement) throw new Error("The page has no element with the id \"root\".");

guardDragAndDrop(window);
guardHeldEnter(window);
createRoot(rootElement).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
