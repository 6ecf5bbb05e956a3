/*
 * Holds the board as two texts compiled into the program: a page with its styles and empty places,
 * and the script that fills them. The page loads the script from /board/board.js, because its
 * content policy forbids inline scripts. The script asks /board/state for changes, merges them
 * into the teams it knows, and redraws the affected sections and the ranking. Accept and Refuse go
 * to /live/judgements, followed by a fresh request for the state. The ids and class names are
 * shared by page, styles and script, so a rename must touch them together.
 */
#pragma once

namespace organiser {

// The board's page and its script. Every text from the teams goes in through textContent, never
// as markup, so a team called "<script>" reads as just that; the page allows no other script.
inline constexpr const char boardPage[] = R"html(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Larkway board</title>
<style>
body{font-family:"Roboto Slab","DejaVu Serif",serif;margin:0;background:#faf6ec;color:#3b2a1a}
header{background:#3b2a1a;color:#faf6ec;padding:.8em 1.5em;display:flex;align-items:baseline;
  gap:1.5em;flex-wrap:wrap}
header h1{font-family:"Bebas Neue","DejaVu Sans Condensed",sans-serif;font-weight:normal;
  letter-spacing:.04em;margin:0;font-size:2.2em}
header a{color:#f0c070}
#status{opacity:.8}
main{padding:1em 1.5em}
#leaderboard{border-collapse:collapse;background:#fff;box-shadow:0 1px 4px #0003;margin:0 0 1.5em;
  min-width:28em}
#leaderboard th,#leaderboard td{padding:.35em .8em;text-align:left;border-bottom:1px solid #eee6d6}
#leaderboard td.number{text-align:right;font-variant-numeric:tabular-nums}
#leaderboard td.team{overflow-wrap:anywhere;max-width:22em}
#leaderboard a{color:inherit}
section.team{background:#fff;border-radius:6px;box-shadow:0 1px 4px #0003;margin:0 0 1.2em;
  padding:.8em 1.2em}
section.team h2{margin:.1em 0 .5em;font-size:1.4em;overflow-wrap:anywhere;display:flex;
  align-items:baseline;gap:1em;flex-wrap:wrap}
section.team h2 .score{font-size:.7em;font-weight:normal}
section.team h2 a{font-size:.6em;font-weight:normal;color:#7a4a1a}
.challenge{border-left:4px solid #e0a030;padding:.3em .8em;margin:.4em 0;overflow-wrap:anywhere}
.challenge.accepted{border-color:#3a8a3a}
.challenge.refused{border-color:#b03a2a}
.challenge .answer{white-space:pre-wrap;background:#f6f0e2;padding:.2em .4em;display:inline-block}
.challenge img{max-width:160px;max-height:120px;display:block;margin:.3em 0}
.challenge .decision{opacity:.8;font-size:.9em;margin-left:.6em}
.challenge button{margin-left:.4em;font:inherit;font-size:.9em;padding:.1em .7em;cursor:pointer}
.challenge button[aria-pressed=true]{font-weight:bold;outline:2px solid #3b2a1a}
details.timeline{margin:.6em 0}
details.timeline ol{margin:.3em 0;padding-left:1.4em;font-size:.9em}
details.timeline li{overflow-wrap:anywhere}
.photos{display:flex;flex-wrap:wrap;gap:1em}
figure{margin:0;width:200px}
figure img{width:200px;height:150px;object-fit:cover;border:5px solid #fff;
  box-shadow:0 1px 4px #0005;background:#eee;display:block}
figcaption{font-size:.9em;margin-top:.3em;overflow-wrap:anywhere}
figcaption time{display:block;opacity:.7;font-size:.9em}
figure.new img{outline:4px solid #e0a030}
#empty{font-size:1.2em;opacity:.7}
</style></head>
<body>
<header><h1 id="title">Larkway board</h1><span id="status">connecting…</span>
<a id="results" href="/board/results.csv">Results (CSV)</a></header>
<main><p id="empty" hidden>Nothing yet. The teams appear here as their phones report.</p>
<table id="leaderboard" hidden><thead><tr><th>#</th><th>Team</th><th>Points</th>
<th>Pending</th><th>Prizes</th></tr></thead><tbody></tbody></table>
<div id="teams"></div></main>
<script src="/board/board.js"></script>
</body></html>
)html";

// poll() sets its next timer after an answer or a failure, so timed requests do not pile up;
// judge() calls poll(false), which starts no second timer. A changed run resets the version to 0
// and asks again, since version numbers from another run mean nothing. draw() replaces known
// challenges by codeId but appends timeline items, so the server must send each item once. Equal
// points share a rank: 30, 30, 20 rank 1, 1, 3. Figures are kept by address, so pictures survive a
// redraw, and a replaced photo with its new address counts as new.
inline constexpr const char boardScript[] = R"js("use strict";
let event = "";
let run = "";
let version = 0;
let teams = new Map();    // every team's latest state, by name
let sections = new Map(); // their sections on the page
let figures = new Map();  // the photos on the page by address
let seen = false;         // after the first drawing, new photos are marked

function element(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined && text !== null) node.textContent = String(text);
  return node;
}

function clock(iso) {
  const time = new Date(iso);
  const two = (n) => String(n).padStart(2, "0");
  return two(time.getHours()) + ":" + two(time.getMinutes()) + ":" + two(time.getSeconds());
}

function anchor(name) {
  return "team-" + encodeURIComponent(name);
}

function ranked() {
  return [...teams.values()].sort((a, b) => b.points - a.points ||
    a.name.localeCompare(b.name, undefined, {sensitivity: "base"}));
}

function drawLeaderboard() {
  const body = document.querySelector("#leaderboard tbody");
  const rows = [];
  let rank = 0, place = 0, previous = null;
  for (const team of ranked()) {
    ++place;
    if (previous === null || team.points !== previous) rank = place;
    previous = team.points;
    const row = element("tr");
    row.dataset.team = team.name;
    const link = element("a", "", team.name);
    link.href = "#" + anchor(team.name);
    const name = element("td", "team");
    name.append(link);
    row.append(element("td", "number rank", rank), name,
      element("td", "number points", team.points), element("td", "number pending", team.pending),
      element("td", "prizes", team.prizes.join(", ")));
    rows.push(row);
  }
  body.replaceChildren(...rows);
  document.getElementById("leaderboard").hidden = rows.length === 0;
  document.getElementById("empty").hidden = rows.length > 0;
}

async function judge(team, codeId, accepted, buttons) {
  for (const button of buttons) button.disabled = true;
  try {
    const answer = await fetch("/live/judgements?eventID=" + encodeURIComponent(event), {
      method: "POST", headers: {"Content-Type": "application/json"},
      body: JSON.stringify({team: team, codeId: codeId, accepted: accepted})});
    if (!answer.ok) throw new Error(await answer.text());
  } catch (error) {
    document.getElementById("status").textContent = "not judged: " + error.message;
  }
  for (const button of buttons) button.disabled = false;
  poll(false);
}

function drawChallenge(team, challenge) {
  const decided = challenge.accepted !== undefined;
  const box = element("div", "challenge" + (decided ? (challenge.accepted ? " accepted" :
    " refused") : ""));
  box.dataset.code = challenge.codeId;
  const head = element("div");
  head.append(element("strong", "title", challenge.title));
  head.append(element("span", "", " · " + challenge.category +
    (challenge.points !== null ? " · " + challenge.points + " points" : "")));
  box.append(head);
  if (challenge.answered) {
    if (challenge.photo) {
      const image = element("img");
      image.src = challenge.photo;
      image.alt = challenge.title;
      box.append(image);
    } else if (!["photo", "draw", "actpic"].includes(challenge.category)) {
      box.append(element("span", "answer", challenge.answer));
    }
    box.append(element("span", "decision", "answered " + clock(challenge.answeredAt)));
  } else {
    box.append(element("span", "decision", "not answered yet"));
  }
  const state = element("span", "decision state", decided ?
    (challenge.accepted ? "accepted" : "refused") + " on the " + challenge.by + " at " +
    clock(challenge.decidedAt) : (challenge.answered ? "waiting for a decision" : ""));
  box.append(state);
  if (challenge.judged && challenge.answered) {
    const accept = element("button", "accept", "Accept");
    const refuse = element("button", "refuse", "Refuse");
    accept.setAttribute("aria-pressed", String(decided && challenge.accepted));
    refuse.setAttribute("aria-pressed", String(decided && !challenge.accepted));
    accept.onclick = () => judge(team.name, challenge.codeId, true, [accept, refuse]);
    refuse.onclick = () => judge(team.name, challenge.codeId, false, [accept, refuse]);
    box.append(accept, refuse);
  }
  return box;
}

function describe(item) {
  const title = item.title || "";
  switch (item.kind) {
  case "team": return "team named";
  case "end": return "time's up";
  case "scan":
    if (item.category === "points") return "scanned a points code: " + (item.points || 0) + " points";
    if (item.category === "prize") return "won the prize " + title;
    return "unlocked " + title;
  case "answer":
    if (item.category === "chkin") return "checked in at " + title;
    if (["photo", "draw", "actpic"].includes(item.category)) return "sent a picture for " + title;
    return "answered " + title + ": " + (item.text || "");
  case "approval": return (item.accepted ? "accepted " : "refused ") + title + " on the phone";
  case "judgement": return (item.accepted ? "accepted " : "refused ") + title + " on the board";
  }
  return item.kind;
}

function drawTeam(team) {
  const section = element("section", "team");
  section.id = anchor(team.name);
  section.dataset.team = team.name;
  const heading = element("h2");
  heading.append(element("span", "name", team.name));
  heading.append(element("span", "score", team.points + " points · " + team.pending + " pending" +
    (team.ended ? " · finished " + clock(team.ended) : "")));
  if (team.photos.length > 0) {
    const zip = element("a", "zip", "Download all photos (ZIP)");
    zip.href = team.zip;
    heading.append(zip);
  }
  section.append(heading);
  const challenges = element("div", "challenges");
  for (const challenge of team.challenges) challenges.append(drawChallenge(team, challenge));
  section.append(challenges);
  if (team.timeline.length > 0) {
    const details = element("details", "timeline");
    details.open = sections.get(team.name)?.querySelector("details")?.open ?? false;
    details.append(element("summary", "", "Timeline (" + team.timeline.length + ")"));
    const list = element("ol");
    for (const item of team.timeline) {
      const line = element("li", item.kind);
      const time = element("time", "", clock(item.at));
      time.dateTime = item.at;
      line.append(time, document.createTextNode(" " + describe(item)));
      list.append(line);
    }
    details.append(list);
    section.append(details);
  }
  const photos = element("div", "photos");
  for (const photo of team.photos) {
    // A photo already shown keeps its element, so its picture is not fetched again.
    let figure = figures.get(photo.url);
    if (!figure) {
      figure = element("figure", seen ? "new" : "");
      const link = element("a");
      link.href = photo.url;
      link.target = "_blank";
      const image = element("img");
      image.src = photo.url;
      image.alt = photo.challenge;
      image.loading = "lazy";
      link.append(image);
      const caption = element("figcaption", "", photo.challenge);
      const time = element("time", "", "arrived " + photo.time);
      time.dateTime = new Date(photo.arrived).toISOString();
      caption.append(time);
      figure.append(link, caption);
    } else {
      figure.className = "";
    }
    figures.set(photo.url, figure);
    photos.append(figure);
  }
  section.append(photos);
  return section;
}

function draw(state) {
  if (state.run !== run) {
    run = state.run;
    teams = new Map();
    sections = new Map();
    figures = new Map();
    document.getElementById("teams").replaceChildren();
  }
  event = state.event;
  document.getElementById("title").textContent = "Larkway board · " + state.event;
  document.title = "Larkway board · " + state.event;
  for (const team of state.teams) {
    // Only what changed comes: the challenges and timeline items since our version.
    const known = teams.get(team.name);
    if (known) {
      const challenges = new Map(known.challenges.map((c) => [c.codeId, c]));
      for (const challenge of team.challenges) challenges.set(challenge.codeId, challenge);
      team.challenges = [...challenges.values()].sort((a, b) =>
        a.seen < b.seen ? -1 : a.seen > b.seen ? 1 : 0);
      team.timeline = known.timeline.concat(team.timeline).sort((a, b) =>
        a.at < b.at ? -1 : a.at > b.at ? 1 : 0);
    }
    teams.set(team.name, team);
    const section = drawTeam(team);
    const old = sections.get(team.name);
    if (old) old.replaceWith(section);
    sections.set(team.name, section);
  }
  if (state.teams.length > 0) {
    const list = document.getElementById("teams");
    const names = [...sections.keys()].sort((a, b) => {
      const order = a.localeCompare(b, undefined, {sensitivity: "base"});
      return order !== 0 ? order : (a < b ? -1 : a > b ? 1 : 0);
    });
    list.replaceChildren(...names.map((name) => sections.get(name)));
    drawLeaderboard();
  }
  document.getElementById("empty").hidden = teams.size > 0;
  version = state.version;
  seen = true;
}

let timer = null;
async function poll(again = true) {
  try {
    const answer = await fetch("/board/state?since=" + (run ? version : 0), {cache: "no-store"});
    if (!answer.ok) throw new Error("status " + answer.status);
    const state = await answer.json();
    if (state.run !== run && run) {
      run = "";
      version = 0;
      return poll(again);
    }
    draw(state);
    const now = new Date();
    document.getElementById("status").textContent = "live · checked " + clock(now.toISOString());
  } catch (error) {
    document.getElementById("status").textContent = "server not answering, trying again…";
  }
  if (again) timer = setTimeout(poll, 2000);
}
poll();
)js";

} // namespace organiser
