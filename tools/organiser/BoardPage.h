#pragma once

// The board's page. Every text from the teams goes in through textContent, never as markup,
// so a team called "<script>" reads as just that.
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
#status{opacity:.8}
main{padding:1em 1.5em}
section.team{background:#fff;border-radius:6px;box-shadow:0 1px 4px #0003;margin:0 0 1.2em;
  padding:.8em 1.2em}
section.team h2{margin:.1em 0 .5em;font-size:1.4em;overflow-wrap:anywhere;display:flex;
  align-items:baseline;gap:1em;flex-wrap:wrap}
section.team h2 a{font-size:.6em;font-weight:normal;color:#7a4a1a}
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
<header><h1 id="title">Larkway board</h1><span id="status">connecting…</span></header>
<main><p id="empty" hidden>No photos yet. They appear here as the teams send them.</p>
<div id="teams"></div></main>
<script>
"use strict";
let shown = "";
let seen = null; // photo addresses already on the page, to mark what is new

function element(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

function draw(state) {
  document.getElementById("title").textContent = "Larkway board · " + state.event;
  document.title = "Larkway board · " + state.event;
  const teams = document.getElementById("teams");
  const fresh = new Set();
  teams.replaceChildren();
  for (const team of state.teams) {
    const section = element("section", "team");
    section.dataset.team = team.name;
    const heading = element("h2", "", undefined);
    heading.append(element("span", "name", team.name));
    const zip = element("a", "zip", "Download all photos (ZIP)");
    zip.href = team.zip;
    heading.append(zip);
    section.append(heading);
    const photos = element("div", "photos");
    for (const photo of team.photos) {
      const figure = element("figure", seen && !seen.has(photo.url) ? "new" : "");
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
      photos.append(figure);
      fresh.add(photo.url);
    }
    section.append(photos);
    teams.append(section);
  }
  seen = fresh;
  document.getElementById("empty").hidden = state.teams.length > 0;
}

async function poll() {
  try {
    const answer = await fetch("/board/state", {cache: "no-store"});
    if (!answer.ok) throw new Error("status " + answer.status);
    const text = await answer.text();
    if (text !== shown) {
      draw(JSON.parse(text));
      shown = text;
    }
    const now = new Date();
    const two = (n) => String(n).padStart(2, "0");
    document.getElementById("status").textContent = "live · checked " +
      two(now.getHours()) + ":" + two(now.getMinutes()) + ":" + two(now.getSeconds());
  } catch (error) {
    document.getElementById("status").textContent = "server not answering, trying again…";
  }
  setTimeout(poll, 2000);
}
poll();
</script>
</body></html>
)html";
