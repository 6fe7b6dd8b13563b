-- Sample shop, version 1: the older release that version 2 updates.

/*!40101 SET NAMES utf8mb4 */;
/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_AUTO_VALUE_ON_ZERO' */;

CREATE TABLE `category` (
  `category_id` tinyint(3) unsigned NOT NULL AUTO_INCREMENT,
  `name` varchar(25) NOT NULL,
  PRIMARY KEY (`category_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE `product` (
  `product_id` smallint(5) unsigned NOT NULL AUTO_INCREMENT,
  `sku` varchar(40) NOT NULL,
  `title` varchar(128) NOT NULL,
  `category_id` tinyint(3) unsigned NOT NULL,
  `price` decimal(6,2) NOT NULL DEFAULT 4.99,
  `stock` int NOT NULL DEFAULT 0,
  PRIMARY KEY (`product_id`),
  KEY `idx_title` (`title`),
  CONSTRAINT `fk_product_category` FOREIGN KEY (`category_id`) REFERENCES `category` (`category_id`) ON UPDATE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE `customer` (
  `customer_id` smallint(5) unsigned NOT NULL AUTO_INCREMENT,
  `first_name` varchar(45) NOT NULL,
  `last_name` varchar(45) NOT NULL,
  `points` int,
  `active` tinyint(1) NOT NULL DEFAULT 1,
  PRIMARY KEY (`customer_id`),
  CONSTRAINT `ck_names` CHECK (first_name <> last_name)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

CREATE TABLE `sale` (
  `sale_id` int(10) unsigned NOT NULL AUTO_INCREMENT,
  `customer_id` smallint(5) unsigned NOT NULL,
  `product_id` smallint(5) unsigned NOT NULL,
  `amount` decimal(6,2) NOT NULL,
  `sold_at` datetime NOT NULL DEFAULT current_timestamp(),
  PRIMARY KEY (`sale_id`),
  CONSTRAINT `fk_sale_customer` FOREIGN KEY (`customer_id`) REFERENCES `customer` (`customer_id`),
  CONSTRAINT `fk_sale_product` FOREIGN KEY (`product_id`) REFERENCES `product` (`product_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;

INSERT INTO category VALUES (1, 'Books'), (2, 'Games');
INSERT INTO product (product_id, sku, title, category_id, price, stock) VALUES (1, 'bk-1', 'Atlas', 1, 12.50, 3), (2, 'gm-1', 'Chess', 2, 30.00, 1);
INSERT INTO customer VALUES (1, 'Ann', 'Lee', 10, 1);
INSERT INTO sale (sale_id, customer_id, product_id, amount) VALUES (1, 1, 2, 30.00);

/*!50003 SET sql_mode = 'STRICT_TRANS_TABLES' */ ;
DELIMITER ;;
CREATE DEFINER=`root`@`localhost` TRIGGER `sale_bi` BEFORE INSERT ON `sale` FOR EACH ROW
BEGIN
  IF NEW.amount < 0 THEN SET NEW.amount = 0; END IF;
END ;;
DELIMITER ;

/*!50003 SET sql_mode = 'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO' */ ;
DELIMITER ;;
CREATE DEFINER=`root`@`localhost` FUNCTION `average_price`(p_category TINYINT, p_total INT) RETURNS decimal(8,2)
    READS SQL DATA
    COMMENT 'average price of a category'
BEGIN
  RETURN p_total / (SELECT COUNT(*) FROM product WHERE category_id = p_category);
END ;;
DELIMITER ;
/*!50003 SET sql_mode = 'STRICT_TRANS_TABLES' */ ;
DELIMITER ;;
CREATE DEFINER=`root`@`localhost` PROCEDURE `restock`(IN p_product SMALLINT UNSIGNED, IN p_count TINYINT UNSIGNED, OUT p_stock INT)
BEGIN
  UPDATE product SET stock = stock + p_count WHERE product_id = p_product;
  SELECT stock INTO p_stock FROM product WHERE product_id = p_product;
END ;;
CREATE DEFINER=`root`@`localhost` PROCEDURE `rename_customer`(IN p_id SMALLINT UNSIGNED, IN p_name VARCHAR(45))
    MODIFIES SQL DATA
    DETERMINISTIC
UPDATE customer SET last_name = p_name WHERE customer_id = p_id ;;
DELIMITER ;

CREATE VIEW `sales_by_category` AS SELECT c.name AS category, SUM(s.amount) AS total_sales
FROM sale s JOIN product p ON s.product_id = p.product_id JOIN category c ON p.category_id = c.category_id
GROUP BY c.name;
