// The page's script, its part for the slot maps.

// --- Slot maps: one cell per slot, each told by its title (the module's description of it)
// and, in focus, in the line below; each row of the map begins with the channel of its first
// slot. `changed` names the slots that changed since the map was drawn; without it, or when
// the map is drawn in a new shape, every slot is drawn.
function drawMap(map, infoLine, slots, changed) {
  const columns = mapColumns();
  let all = !changed;
  if (map.columns !== columns) { // drawn anew in the shape the width calls for
    map.columns = columns;
    map.replaceChildren();
    map.slotCells = [];
    all = true;
  }
  set(map.style, 'gridTemplateColumns', `auto repeat(${columns}, minmax(0, 1fr))`);
  if (!map.slotCells) map.slotCells = [];
  const cells = map.slotCells;
  while (cells.length > slots.length) {
    const cell = cells.pop();
    if (cells.length % columns === 0) cell.previousElementSibling.remove();
    cell.remove();
  }
  const drawnBefore = cells.length;
  while (cells.length < slots.length) {
    if (cells.length % columns === 0) {
      const label = map.appendChild(document.createElement('span'));
      label.className = 'map-label';
      label.setAttribute('aria-hidden', 'true');
      label.textContent = cells.length + 1;
    }
    const cell = map.appendChild(document.createElement('div'));
    cell.setAttribute('role', 'option');
    cell.id = map.id + '-' + (cells.length + 1);
    cells.push(cell);
  }
  map.slots = slots;
  const drawSlot = (i) => {
    const slot = slots[i];
    const cell = cells[i];
    cell.className = 'slot' + (slot.kind === 'placed' ? (slot.replaced ? ' replaced' : ' placed') :
      slot.kind === 'malformed' ? ' malformed' : '') + (slot.differs ? ' differs' : '') +
      (i === map.active ? ' active' : '');
    cell.title = slot.text;
    cell.setAttribute('aria-label', slot.text);
  };
  if (all) {
    slots.forEach((slot, i) => drawSlot(i));
  } else {
    for (const i of changed) if (i < slots.length) drawSlot(i);
    for (let i = drawnBefore; i < slots.length; i++) drawSlot(i);
  }
  if (map.active >= slots.length) map.active = undefined;
  if (document.activeElement === map || map.active !== undefined) showSlot(map, infoLine, map.active || 0);
}

const narrow = window.matchMedia('(max-width: 30rem)');
function mapColumns() {
  return narrow.matches ? state.info.map.narrowColumns : state.info.map.columns;
}
narrow.addEventListener('change', () => {
  drawMap($('slot-map'), $('slot-info'), state.slotsShown);
  if (state.imageReport) showImages(state.imageReport);
});

function showSlot(map, infoLine, index) {
  if (!map.slots || !map.slots.length) return;
  const cells = map.slotCells;
  if (map.active !== undefined && cells[map.active]) cells[map.active].classList.remove('active');
  map.active = index;
  const cell = cells[index];
  cell.classList.add('active');
  map.setAttribute('aria-activedescendant', cell.id);
  infoLine.textContent = cell.title;
}

function mapControls(map, infoLine) {
  map.addEventListener('mouseover', (event) => {
    if (event.target.classList.contains('slot')) infoLine.textContent = event.target.title;
  });
  map.addEventListener('focus', () => showSlot(map, infoLine, map.active || 0));
  map.addEventListener('keydown', (event) => {
    const columns = mapColumns();
    const moves = {ArrowLeft: -1, ArrowRight: 1, ArrowUp: -columns, ArrowDown: columns};
    const count = map.slotCells ? map.slotCells.length : 0;
    if (!count) return;
    let index = map.active || 0;
    if (event.key in moves) index += moves[event.key];
    else if (event.key === 'Home') index = 0;
    else if (event.key === 'End') index = count - 1;
    else return;
    event.preventDefault();
    showSlot(map, infoLine, Math.max(0, Math.min(count - 1, index)));
  });
}
mapControls($('slot-map'), $('slot-info'));
mapControls($('image-map'), $('image-slot-info'));
