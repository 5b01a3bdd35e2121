// The singly linked lists of sparks and flakes: items own their successors
// through `next`, kept with a pointer to the first and to the last.
#pragma once

template <class Item>
void AppendToChain(Item*& first, Item*& last, Item* item) {
  (last != nullptr ? last->next : first) = item;
  last = item;
}

// Unlinks and frees `item`, whose predecessor is `previous` (null for the first).
template <class Item>
void DropFromChain(Item*& first, Item*& last, Item* previous, Item* item) {
  (previous != nullptr ? previous->next : first) = item->next;
  if (item == last) last = previous;
  delete item;
}

template <class Item>
void FreeChain(Item*& first, Item*& last) {
  while (first != nullptr) DropFromChain(first, last, static_cast<Item*>(nullptr), first);
}
