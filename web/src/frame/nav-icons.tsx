// The icon of a navigation entry, by the icon name the catalogue gives it.
import {
  Banknote, BarChart3, Bike, Boxes, Briefcase, ChefHat, ClipboardList, Coins, FileText, Home, LayoutGrid, Leaf, Package,
  PauseCircle, Receipt, RotateCcw, Settings, ShoppingCart, Store, Table2, Trash2, Truck, Users, UtensilsCrossed, Wallet,
  type LucideIcon,
} from "lucide-react";

const ICONS: Record<string, LucideIcon> = {
  sale: ShoppingCart, returns: RotateCcw, cash: Banknote, transactions: Receipt, reports: BarChart3,
  "open-orders": PauseCircle, "quick-count": ClipboardList, "quick-waste": Trash2, tables: Table2, kitchen: ChefHat,
  deliveries: Bike, "my-commissions": Coins, "my/payslips": Wallet, "my/leave": Leaf, home: Home,
  commerce: Store, stock: Boxes, replenishment: Truck, sales: FileText, customers: Users, store: LayoutGrid,
  production: Package, restaurant: UtensilsCrossed, hr: Briefcase, payroll: Wallet, finance: Coins, settings: Settings,
  delivery: Bike,
};

export function NavIcon({ name, size = 18 }: { name: string; size?: number }) {
  const Icon = ICONS[name] ?? FileText;
  return <Icon size={size} aria-hidden="true" />;
}
