// The out-of-line node code of the C++ library's std::set, std::list and std::unordered_map,
// which a DOS program cannot link from the host's library: the red-black tree's balancing and
// stepping, the list's linking, the byte hash and the hash table's growth.
#include <bits/hash_bytes.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <list>
#include <set>
#include <unordered_map>
#include <utility>

namespace std {

// ---- Red-black tree. The header node's parent is the root, its left the leftmost node, its
// right the rightmost; the header is red, which tells it from the root when stepping back.

namespace {

using Node = _Rb_tree_node_base;

void RotateLeft(Node* x, Node*& root) {
  Node* y = x->_M_right;
  x->_M_right = y->_M_left;
  if (y->_M_left != nullptr) y->_M_left->_M_parent = x;
  y->_M_parent = x->_M_parent;
  if (x == root) {
    root = y;
  } else if (x == x->_M_parent->_M_left) {
    x->_M_parent->_M_left = y;
  } else {
    x->_M_parent->_M_right = y;
  }
  y->_M_left = x;
  x->_M_parent = y;
}

void RotateRight(Node* x, Node*& root) {
  Node* y = x->_M_left;
  x->_M_left = y->_M_right;
  if (y->_M_right != nullptr) y->_M_right->_M_parent = x;
  y->_M_parent = x->_M_parent;
  if (x == root) {
    root = y;
  } else if (x == x->_M_parent->_M_right) {
    x->_M_parent->_M_right = y;
  } else {
    x->_M_parent->_M_left = y;
  }
  y->_M_right = x;
  x->_M_parent = y;
}

Node* Increment(Node* x) {
  if (x->_M_right != nullptr) {
    x = x->_M_right;
    while (x->_M_left != nullptr) x = x->_M_left;
    return x;
  }
  Node* y = x->_M_parent;
  while (x == y->_M_right) {
    x = y;
    y = y->_M_parent;
  }
  // Past the rightmost node the step ends at the header (whose parent is the root).
  return x->_M_right != y ? y : x;
}

Node* Decrement(Node* x) {
  // A step back from the header (end()) gives the rightmost node.
  if (x->_M_color == _S_red && x->_M_parent->_M_parent == x) return x->_M_right;
  if (x->_M_left != nullptr) {
    Node* y = x->_M_left;
    while (y->_M_right != nullptr) y = y->_M_right;
    return y;
  }
  Node* y = x->_M_parent;
  while (x == y->_M_left) {
    x = y;
    y = y->_M_parent;
  }
  return y;
}

}  // namespace

_Rb_tree_node_base* _Rb_tree_increment(_Rb_tree_node_base* x) throw() { return Increment(x); }
const _Rb_tree_node_base* _Rb_tree_increment(const _Rb_tree_node_base* x) throw() {
  return Increment(const_cast<Node*>(x));
}
_Rb_tree_node_base* _Rb_tree_decrement(_Rb_tree_node_base* x) throw() { return Decrement(x); }
const _Rb_tree_node_base* _Rb_tree_decrement(const _Rb_tree_node_base* x) throw() {
  return Decrement(const_cast<Node*>(x));
}

// Links x as p's left or right child, keeps the header's leftmost and rightmost, then restores
// the colours: no red node with a red child, the same number of black nodes on every path.
void _Rb_tree_insert_and_rebalance(const bool insertLeft, _Rb_tree_node_base* x,
                                   _Rb_tree_node_base* p, _Rb_tree_node_base& header) throw() {
  Node*& root = header._M_parent;
  x->_M_parent = p;
  x->_M_left = nullptr;
  x->_M_right = nullptr;
  x->_M_color = _S_red;
  if (insertLeft) {
    p->_M_left = x;  // for an empty tree p is the header, whose left is the leftmost
    if (p == &header) {
      header._M_parent = x;
      header._M_right = x;
    } else if (p == header._M_left) {
      header._M_left = x;
    }
  } else {
    p->_M_right = x;
    if (p == header._M_right) header._M_right = x;
  }
  while (x != root && x->_M_parent->_M_color == _S_red) {
    Node* const parent = x->_M_parent;
    Node* const grand = parent->_M_parent;
    const bool parentIsLeft = parent == grand->_M_left;
    Node* const uncle = parentIsLeft ? grand->_M_right : grand->_M_left;
    if (uncle != nullptr && uncle->_M_color == _S_red) {
      parent->_M_color = _S_black;
      uncle->_M_color = _S_black;
      grand->_M_color = _S_red;
      x = grand;
      continue;
    }
    if (parentIsLeft) {
      if (x == parent->_M_right) {
        x = parent;
        RotateLeft(x, root);
      }
      x->_M_parent->_M_color = _S_black;
      grand->_M_color = _S_red;
      RotateRight(grand, root);
    } else {
      if (x == parent->_M_left) {
        x = parent;
        RotateRight(x, root);
      }
      x->_M_parent->_M_color = _S_black;
      grand->_M_color = _S_red;
      RotateLeft(grand, root);
    }
  }
  root->_M_color = _S_black;
}

// ---- Doubly linked list.

namespace __detail {

void _List_node_base::_M_hook(_List_node_base* const position) noexcept {
  _M_next = position;
  _M_prev = position->_M_prev;
  position->_M_prev->_M_next = this;
  position->_M_prev = this;
}

void _List_node_base::_M_unhook() noexcept {
  _M_prev->_M_next = _M_next;
  _M_next->_M_prev = _M_prev;
}

// ---- Hash table growth. The tables keep the default maximum load of one element per bucket
// (nothing here sets another: the check below stops a program that does, as the value could only
// be read with a floating-point unit, which a 386 may lack). A table grows to at least twice its
// buckets, to an odd count not divisible by 3, 5 or 7, so that the remainders spread.

namespace {

std::size_t BucketsFor(std::size_t wanted) {
  std::size_t n = wanted | 1;
  while (n > 7 && (n % 3 == 0 || n % 5 == 0 || n % 7 == 0)) n += 2;
  return n;
}

}  // namespace

std::pair<bool, std::size_t> _Prime_rehash_policy::_M_need_rehash(std::size_t buckets,
                                                                  std::size_t elements,
                                                                  std::size_t inserted) const {
  static constexpr std::uint32_t kOne = 0x3F800000;  // 1.0f
  std::uint32_t load;
  std::memcpy(&load, &_M_max_load_factor, sizeof load);
  if (load != kOne) abort();
  const std::size_t needed = elements + inserted;
  if (needed <= _M_next_resize) return {false, 0};
  if (needed < buckets) {
    _M_next_resize = buckets;
    return {false, 0};
  }
  const std::size_t grown = BucketsFor(needed + 1 > 2 * buckets ? needed + 1 : 2 * buckets);
  _M_next_resize = grown;
  return {true, grown};
}

std::size_t _Prime_rehash_policy::_M_next_bkt(std::size_t wanted) const {
  const std::size_t n = BucketsFor(wanted < 2 ? 2 : wanted);
  _M_next_resize = n;
  return n;
}

}  // namespace __detail

// ---- The hash of the bytes of a string: FNV-1a from the seed, then mixed so that the low bits,
// which pick the bucket, depend on every byte.
std::size_t _Hash_bytes(const void* bytes, std::size_t length, std::size_t seed) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  std::uint32_t h = 2166136261u ^ static_cast<std::uint32_t>(seed);
  for (std::size_t i = 0; i < length; ++i) {
    h ^= p[i];
    h *= 16777619u;
  }
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

}  // namespace std
