// Draws the charts of a study's report page. Every table is handed over by a
// script of data/ (XCH.csv) and every chart by a script of charts/ (XCH.chart),
// all loaded before XCH.render() runs; a chart names the tables it reads as
// Vega-Lite named data ("data": {"name": "measures"}), and gets a fresh copy
// of each, since Vega's transforms write into the rows they are given.
"use strict";

const XCH = {
  tables: {},
  charts: [],
  views: {},

  csv(name, text) {
    this.tables[name] = text;
  },

  chart(section, name, chart) {
    this.charts.push({section, name, chart});
  },

  // The tables a chart definition names, anywhere in it.
  datasets(chart) {
    const names = new Set();
    const walk = (node) => {
      if (Array.isArray(node)) node.forEach(walk);
      else if (node && typeof node === "object") {
        if (typeof node.name === "string" && node.name in this.tables) names.add(node.name);
        Object.values(node).forEach(walk);
      }
    };
    walk(chart);
    const sets = {};
    for (const name of names) sets[name] = vega.read(this.tables[name], {type: "csv", parse: "auto"});
    return sets;
  },

  async render() {
    for (const {section, name, chart} of this.charts) {
      const holder = document.querySelector("#" + section + " .charts");
      if (!holder) {
        console.warn("no section " + section + " for the chart " + name);
        continue;
      }
      const box = document.createElement("div");
      box.className = "chart";
      box.id = "chart-" + name;
      holder.appendChild(box);
      const target = document.createElement("div");
      box.appendChild(target);
      try {
        const full = Object.assign({}, chart, {datasets: this.datasets(chart)});
        const result = await vegaEmbed(target, full, {
          renderer: "svg",
          actions: {export: true, source: true, compiled: false, editor: false},
        });
        this.views[name] = result.view;
        if (name === "network") this.player(box, result.view);
      } catch (error) {
        box.innerHTML = "<p class=\"error\">The chart " + name + " could not be drawn: " +
                        String(error.message || error) + " (charts/" + name + ".vl.js)</p>";
        console.error("chart " + name + ": " + (error.stack || error));
      }
    }
    document.body.dataset.rendered = "true";
  },

  // Play and pause for the network: steps the generation signal, which the
  // chart's slider follows.
  player(box, view) {
    const bar = document.createElement("div");
    bar.className = "player";
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = "play";
    button.id = "network-play";
    bar.appendChild(button);
    box.insertBefore(bar, box.firstChild);
    const last = () => {
      const slider = box.querySelector("input[type=range]");
      return slider ? Number(slider.max) : 1;
    };
    let timer = null;
    const stop = () => {
      clearInterval(timer);
      timer = null;
      button.textContent = "play";
    };
    button.addEventListener("click", () => {
      if (timer !== null) return stop();
      button.textContent = "pause";
      if (view.signal("generation") >= last()) view.signal("generation", 1).runAsync();
      timer = setInterval(() => {
        const next = view.signal("generation") + 1;
        if (next > last()) return stop();
        view.signal("generation", next).runAsync();
      }, 600);
    });
  },
};
