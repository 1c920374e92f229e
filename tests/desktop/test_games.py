"""The typing games in the app: a timed game typed with real key presses, and full screen."""

import json
import time
from contextlib import contextmanager

from harness import check, count_handled_keys, focus_app_window, navigate, press, screenshot, test, type_text, xdotool

HIGHSCORES_KEY = "velmoran_game_highscores_v1"


def click_button(s, label):
    """Clicks the screen's enabled button whose text is `label`, once it is shown."""
    s.wait_for(
        """const button = [...document.querySelectorAll('main button')]
          .find((b) => b.textContent.trim() === arguments[0] && !b.disabled);
        button?.click(); return !!button;""",
        label,
    )


def open_speed_games(s, layout_label="English (QWERTY)"):
    """Opens the practice screen's speed games on the layout with this label."""
    navigate(s, "Practice Mode")
    click_button(s, "Speed Game")
    s.wait_for("return document.body.innerText.includes('Typing Arcade & Speed Games')")
    if layout_label not in arcade_subtitle(s):
        click_button(s, layout_label)
    s.wait_for("return document.body.innerText.includes(arguments[0])", "Active Layout: " + layout_label)


def arcade_subtitle(s):
    return s.execute(
        """const title = [...document.querySelectorAll('h3')].find((h) => h.textContent === 'Typing Arcade & Speed Games');
        return title ? title.parentElement.innerText : '';"""
    )


def arcade_state(s):
    return s.execute(
        """const tile = (label) => document.querySelector(`[data-tile="${label}"] p:last-child`)?.textContent;
        const target = document.querySelector('[data-testid="arcade-target"]');
        return {
          target: target ? target.textContent : null,
          cleared: Number(tile('Words Cleared')),
          score: Number(tile('Score')),
          timeLeft: tile('Time Left'),
          focused: document.activeElement?.tagName === 'INPUT',
        };"""
    )


@test
def speed_word_dash_of_30_seconds_typed_with_real_keys(app):
    s = app.session
    s.execute(f"localStorage.removeItem({json.dumps(HIGHSCORES_KEY)})")
    open_speed_games(s)
    click_button(s, "Speed Word Dash")
    click_button(s, "30s")
    focus_app_window()
    count_handled_keys(s)
    click_button(s, "Start 30s Game")
    started = time.monotonic()
    s.wait_for(
        "return document.activeElement?.tagName === 'INPUT' && !!document.querySelector('[data-testid=\"arcade-target\"]')"
    )
    check(arcade_state(s)["timeLeft"] == "30s", f"start {arcade_state(s)}")
    # A wrong word is no hit and costs nothing; Backspace takes its letters back.
    type_text(s, "zq")
    press(s, "BackSpace", "BackSpace")
    state = arcade_state(s)
    check((state["cleared"], state["score"]) == (0, 0), f"after a wrong entry {state}")
    cleared = 0
    while True:
        state = arcade_state(s)
        if state["target"] is None:
            break
        type_text(s, state["target"])
        # The word is cleared at its last letter (the next word may be the same one), or the time ran out.
        s.wait_for(
            f"""const tile = document.querySelector('[data-tile="Words Cleared"] p:last-child');
            return Number(tile.textContent) > {cleared} || !document.querySelector('[data-testid="arcade-target"]');""",
            timeout=5,
        )
        cleared = arcade_state(s)["cleared"]
        if cleared == 3:
            screenshot(s, "games-word-dash.png")
    s.wait_for("return document.body.innerText.includes('Game Over! Final Score: ')", timeout=10)
    ended = time.monotonic() - started
    check(ended >= 29.5, f"the 30 s game ended after {ended:.1f} s")
    state = arcade_state(s)
    check(state["timeLeft"] == "0s", f"time left at the end {state}")
    check(state["cleared"] >= 5 and state["score"] > 0, f"too few words typed: {state}")
    score, cleared = state["score"], state["cleared"]
    level = cleared // 8 + 1
    result = s.execute("return document.querySelector('[data-testid=\"arcade-result\"]').innerText")
    check(f"Game Over! Final Score: {score}" in result, f"result {result!r}")
    line = f"You cleared {cleared} words, reached Level {level}, and Best Score is {score}."
    check(line in " ".join(result.split()), f"result {result!r} lacks {line!r}")
    stored = s.execute(f"return localStorage.getItem({json.dumps(HIGHSCORES_KEY)})")
    check(json.loads(stored or "null") == {"word_dash": score}, f"stored best {stored!r} for score {score}")
    check(f"Best: {score}" in s.execute("return document.body.innerText"), "the header does not show the new best")
    screenshot(s, "games-word-dash-over.png")


def watch_bridge(s):
    """Records every message the page sends to the app, and the app's reply, in window.__bridge, as sent."""
    s.execute(
        """window.__bridge = [];
        const handler = window.webkit.messageHandlers.velmoranIpc;
        if (!handler.__post) {
          handler.__post = handler.postMessage;
          handler.postMessage = function (message) {
            const entry = { message };
            window.__bridge.push(entry);
            // The app's reply comes back as the promise's rejection text.
            return handler.__post.call(handler, message).then(
              (reply) => { entry.reply = reply; return reply; },
              (error) => { entry.reply = error.message; throw error; },
            );
          };
        }"""
    )


def unwatch_bridge(s):
    """Gives the page its own message handler back, so later tests see the bridge untouched."""
    s.execute(
        """const handler = window.webkit.messageHandlers.velmoranIpc;
        if (handler.__post) { handler.postMessage = handler.__post; delete handler.__post; }"""
    )


def fullscreen_commands(s):
    """The window commands sent since watch_bridge, as (value, reply) pairs, once every reply is in."""
    s.wait_for("return window.__bridge.every((e) => e.reply !== undefined)")
    sent = [(json.loads(e["message"]), json.loads(e["reply"])) for e in s.execute("return window.__bridge")]
    return [
        (json.loads(message["args"]).get("value"), reply)
        for message, reply in sent
        if message.get("cmd") == "plugin:window|set_fullscreen"
    ]


@test
def arcade_full_screen_button_sends_the_window_command(app):
    s = app.session
    open_speed_games(s)
    focus_app_window()
    count_handled_keys(s)
    watch_bridge(s)
    try:
        click_button(s, "Full Screen")
        s.wait_for("return !!document.querySelector('[data-testid=\"arcade-full-screen\"]')")
        check(fullscreen_commands(s) == [(True, {"ok": True, "value": None})], f"sent {fullscreen_commands(s)}")
        # The layer covers the whole window, though the practice screen spaces its children with margins.
        top, bottom, height = s.execute(
            """const r = document.querySelector('[data-testid="arcade-full-screen"]').getBoundingClientRect();
            return [r.top, r.bottom, window.innerHeight];"""
        )
        check((top, bottom) == (0, height), f"full screen layer from {top} to {bottom} in a window {height} high")
        screenshot(s, "games-full-screen.png")
        # Escape leaves full screen through the same command; F11 toggles it.
        press(s, "Escape")
        s.wait_for("return !document.querySelector('[data-testid=\"arcade-full-screen\"]')")
        press(s, "F11")
        s.wait_for("return !!document.querySelector('[data-testid=\"arcade-full-screen\"]')")
        click_button(s, "Exit Full Screen")
        s.wait_for("return !document.querySelector('[data-testid=\"arcade-full-screen\"]')")
        values = [value for value, _ in fullscreen_commands(s)]
        check(values == [True, False, True, False], f"window commands {fullscreen_commands(s)}")
    finally:
        unwatch_bridge(s)


def field_text(s):
    return s.execute("return document.querySelector('main input[type=\"text\"]').value")


@contextmanager
def hindi_game(s, layout_label):
    """A game of 60 seconds on a Hindi layout, with real keys counted as the page handles them; the games
    are left on English after it."""
    open_speed_games(s, layout_label)
    try:
        focus_app_window()
        count_handled_keys(s)
        click_button(s, "Start 60s Game")
        s.wait_for("return document.activeElement?.tagName === 'INPUT'")
        yield
    finally:
        click_button(s, "English (QWERTY)")


@test
def remington_keys_compose_in_the_games(app):
    s = app.session
    with hindi_game(s, "Hindi (Remington Gail)"):
        # The short-i key (F) waits for its consonant (D gives क) and then comes after it.
        press(s, "f")
        check(field_text(s) == "", f"the held short i was entered: {field_text(s)!r}")
        s.wait_for("return document.body.innerText.includes('Pending prefix: ')")
        press(s, "d")
        check(field_text(s) == "\u0915\u093f", f"short i and ka gave {field_text(s)!r}")
        check("Pending prefix: " not in s.execute("return document.body.innerText"), "the note stayed")
        screenshot(s, "games-remington.png")
        press(s, "BackSpace")
        check(field_text(s) == "\u0915", f"Backspace on the syllable left {field_text(s)!r}")


@test
def unicode_entry_of_the_toolkit_takes_no_keys_from_a_hindi_game(app):
    # Control+Shift+U starts the toolkit's own Unicode entry in the field, which then kept the keys out of the game.
    s = app.session
    with hindi_game(s, "Hindi (Inscript)"):
        press(s, "k")
        xdotool("key", "--clearmodifiers", "ctrl+shift+u")
        time.sleep(0.3)
        press(s, "k")
        press(s, "n")
        check(field_text(s) == "\u0915\u0915\u0932", f"keys after Control+Shift+U gave {field_text(s)!r}")
